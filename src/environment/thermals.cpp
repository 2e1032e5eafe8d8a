#include "environment/thermals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fdm/generic.h"
#include "platform/random_source.h"
#include "settings/settings.h"

Thermal* thermal_list = nullptr;
int thermal_count = 0;
Thermal* thermal_grid[thermal_grid_size][thermal_grid_size];
std::uint64_t thermal_grid_rows[thermal_grid_size][2];
double thermal_clock_s = 0.0;
double thermal_drift_v[2] = {0.0, 0.0};

namespace {

// The records live for the whole run; a replaced thermal reuses its record.
std::vector<Thermal> thermal_storage;

// Two kinds of event change a thermal. The end of its life: a binary heap on that time, one
// entry per thermal whose place the record keeps, so that a replacement moves its entry.
// Leaving its cell: every thermal drifts alike, so along each axis they leave their cells in
// the same turn, one cell width of drift after another; a queue per axis in that order gives
// the next to leave at its front, and the one that left goes to the back with its next crossing.
// The room of all of them is taken when the population is made, so a frame allocates nothing.
struct LifeEnd {
    double when;  // s of the thermal clock
    Thermal* thermal;
};
std::vector<LifeEnd> life_heap;

// A ring of thermals in the order of their crossing along one axis.
struct CrossingQueue {
    std::vector<Thermal*> slots;
    int head = 0, size = 0;
    int capacity() const { return static_cast<int>(slots.size()); }
    Thermal*& at(int i) {  // i < 2 capacity
        const int slot = head + i;
        return slots[slot < capacity() ? slot : slot - capacity()];
    }
};
CrossingQueue crossing_queue[2];

std::vector<Thermal*> due;  // a frame's thermals whose event has come

// The wind of the day the drift was worked out for.
struct DriftWind {
    bool known;
    float velocity, direction;
};
DriftWind drift_wind;
double drift_time_per_ft[2];  // 1 / drift velocity (s/ft), 0 without drift
bool drifting[2];             // along x, along y

// A thermal is looked at a little before its event, so that the single-precision arithmetic of
// its age and of its cell index (which may turn a few thousandths of a foot early) is never
// overtaken; one that is not yet due is looked at again the next frame.
const double life_margin = 1e-4;   // s
const double cell_margin = 0.01;   // ft
const double recheck = 1e-9;       // s

struct GaussState {
    int has_spare;
    double spare_factor;
    double spare_variate;
};
GaussState gauss_state;

const int free_cell_search_limit = 16384;

// Each of the field's two crowding messages is said once per field placed.
bool said_crowded = false, said_too_dense = false;

// The cell index of a coordinate inside the field (-6400 <= c < 6400). A coordinate just below
// the field's edge can round up to the edge itself, index 128: that one is taken back to 127.
int grid_index(float coordinate) {
    const int index = static_cast<int>((coordinate + thermal_field_half_ft) * 0.01f);
    return index - (index >> 7);
}

// Clears a thermal's cell if the cell still holds it.
void leave_cell(const Thermal* t) {
    if (thermal_grid[t->row][t->column] == t) set_thermal_cell(t->row, t->column, nullptr);
}

// An event's time, or the next frame's look when it has already come.
double not_before_next_look(double when) { return when > thermal_clock_s ? when : thermal_clock_s + recheck; }

double life_end_of(const Thermal& t) { return not_before_next_look(t.born + double(t.lifetime) - life_margin); }

// When the drift takes the thermal to the edge of its cell along axis k (the field's edge for
// the outer cells).
double crossing_of(const Thermal& t, int k) {
    const double v = thermal_drift_v[k];
    const double low = (k == 0 ? t.row : t.column) * double(thermal_cell_ft) - thermal_field_half_ft;
    const double edge = v > 0.0 ? low + thermal_cell_ft - cell_margin : low + cell_margin;
    return not_before_next_look(t.t0 + (edge - (k == 0 ? t.x0 : t.y0)) * drift_time_per_ft[k]);
}

void life_put(int slot, const LifeEnd& e) {
    life_heap[slot] = e;
    e.thermal->life_slot = slot;
}

void life_sift_up(int slot) {
    const LifeEnd e = life_heap[slot];
    while (slot > 0) {
        const int parent = (slot - 1) / 2;
        if (!(e.when < life_heap[parent].when)) break;
        life_put(slot, life_heap[parent]);
        slot = parent;
    }
    life_put(slot, e);
}

void life_sift_down(int slot) {
    const int n = static_cast<int>(life_heap.size());
    const LifeEnd e = life_heap[slot];
    for (;;) {
        int child = 2 * slot + 1;
        if (child >= n) break;
        if (child + 1 < n && life_heap[child + 1].when < life_heap[child].when) ++child;
        if (!(life_heap[child].when < e.when)) break;
        life_put(slot, life_heap[child]);
        slot = child;
    }
    life_put(slot, e);
}

void life_push(Thermal* t) {
    life_heap.push_back({life_end_of(*t), t});  // within the room taken when the population was made
    life_sift_up(static_cast<int>(life_heap.size()) - 1);
}

Thermal* life_pop() {
    Thermal* top = life_heap.front().thermal;
    top->life_slot = -1;
    const LifeEnd last = life_heap.back();
    life_heap.pop_back();
    if (!life_heap.empty()) {
        life_put(0, last);
        life_sift_down(0);
    }
    return top;
}

void life_moved(Thermal* t) {
    life_heap[t->life_slot].when = life_end_of(*t);
    life_sift_up(t->life_slot);
    life_sift_down(t->life_slot);
}

// Enters a thermal in the queue of axis k at the place of its crossing: at the back for one
// that has just left its cell (the turn comes round to it last), at the front for one to look
// at again next frame, in between only for a replacement.
void crossing_enter(Thermal* t, int k) {
    CrossingQueue& q = crossing_queue[k];
    const double when = t->crossing[k] = crossing_of(*t, k);
    t->queued[k] = true;
    if (q.size == 0 || when >= q.at(q.size - 1)->crossing[k]) {
        q.at(q.size++) = t;
        return;
    }
    if (when <= q.at(0)->crossing[k]) {
        q.head = (q.head + q.capacity() - 1) % q.capacity();
        q.slots[q.head] = t;
        ++q.size;
        return;
    }
    int low = 0, high = q.size - 1;  // the first later crossing is in (low, high]
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (q.at(middle)->crossing[k] > when) high = middle; else low = middle;
    }
    for (int i = q.size; i > high; --i) q.at(i) = q.at(i - 1);
    q.at(high) = t;
    ++q.size;
}

void crossing_leave(Thermal* t, int k) {
    CrossingQueue& q = crossing_queue[k];
    int i = 0;
    while (i < q.size && q.at(i) != t) ++i;
    if (i == q.size) return;
    for (; i + 1 < q.size; ++i) q.at(i) = q.at(i + 1);
    --q.size;
    t->queued[k] = false;
}

void set_drift_from_settings() {
    const SimSettings& s = sim_settings;
    const double delta = s.wind_direction * degrees_to_radians;
    thermal_drift_v[0] = std::cos(delta) * s.wind_velocity;
    thermal_drift_v[1] = std::sin(delta) * s.wind_velocity;
    for (int k = 0; k < 2; ++k) {
        drifting[k] = thermal_drift_v[k] != 0.0 && std::isfinite(thermal_drift_v[k]);
        drift_time_per_ft[k] = drifting[k] ? 1.0 / thermal_drift_v[k] : 0.0;
    }
    drift_wind = {true, s.wind_velocity, s.wind_direction};
}

// A new wind of the day: every thermal goes on from where it is now with the new drift.
void follow_the_wind() {
    const SimSettings& s = sim_settings;
    if (drift_wind.known && s.wind_velocity == drift_wind.velocity && s.wind_direction == drift_wind.direction)
        return;
    for (Thermal* t = thermal_list; t; t = t->next) {
        t->x0 += thermal_drift_v[0] * (thermal_clock_s - t->t0);
        t->y0 += thermal_drift_v[1] * (thermal_clock_s - t->t0);
        t->t0 = thermal_clock_s;
    }
    rebuild_thermal_events();
}

}  // namespace

void set_thermal_cell(int row, int column, Thermal* t) {
    thermal_grid[row][column] = t;
    const std::uint64_t bit = std::uint64_t(1) << (column & 63);
    if (t)
        thermal_grid_rows[row][column >> 6] |= bit;
    else
        thermal_grid_rows[row][column >> 6] &= ~bit;
}

void set_thermal_now(Thermal* t, float x, float y, float age) {
    t->x0 = x;
    t->y0 = y;
    t->t0 = thermal_clock_s;
    t->born = thermal_clock_s - double(age);
}

void rebuild_thermal_events() {
    set_drift_from_settings();
    int count = 0;
    for (Thermal* t = thermal_list; t; t = t->next) ++count;
    life_heap.clear();
    life_heap.reserve(static_cast<std::size_t>(count));
    due.clear();
    due.reserve(static_cast<std::size_t>(count));
    for (CrossingQueue& q : crossing_queue) {
        q.slots.assign(static_cast<std::size_t>(count), nullptr);
        q.head = q.size = 0;
    }
    // Every thermal is looked at in the next update, which then enters it in the queues.
    int rank = 0;
    for (Thermal* t = thermal_list; t; t = t->next) {
        t->rank = rank++;
        t->queued[0] = t->queued[1] = false;
        t->is_due = false;
        life_heap.push_back({thermal_clock_s + recheck, t});
        t->life_slot = static_cast<int>(life_heap.size()) - 1;
    }
}

void reset_thermals() {
    for (auto& row : thermal_grid)
        for (Thermal*& cell : row) cell = nullptr;
    for (auto& words : thermal_grid_rows) words[0] = words[1] = 0;
    thermal_storage.clear();
    life_heap.clear();
    for (CrossingQueue& q : crossing_queue) {
        q.slots.clear();
        q.head = q.size = 0;
    }
    due.clear();
    thermal_list = nullptr;
    thermal_count = 0;
    thermal_clock_s = 0.0;
    thermal_drift_v[0] = thermal_drift_v[1] = 0.0;
    drift_time_per_ft[0] = drift_time_per_ft[1] = 0.0;
    drifting[0] = drifting[1] = false;
    drift_wind = DriftWind{};
    gauss_state = GaussState{};
}

double gauss_random() {
    GaussState& g = gauss_state;
    if (g.has_spare) {
        g.has_spare = 0;
        return g.spare_factor * g.spare_variate;
    }
    double u1, u2, s;
    do {
        u1 = random_int() * (1.0 / 32767.0) * 2.0 - 1.0;
        u2 = random_int() * (1.0 / 32767.0) * 2.0 - 1.0;
        s = u2 * u2 + u1 * u1;
    } while (s >= 1.0 || s == 0.0);  // s = 0 would give an infinite factor
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    g.spare_factor = factor;
    g.spare_variate = u2;
    g.has_spare = 1;
    return u1 * factor;
}

void find_free_cell(float* x_out, float* y_out, int* row_out, int* column_out) {
    const float c1 = random_int() / 32768.0f;
    const float c2 = random_int() / 32768.0f;
    int row = static_cast<int>(c1 * 128.0f);
    int column = static_cast<int>(c2 * 128.0f);
    float x = c1 * 12800.0f - 6400.0f;
    float y = c2 * 12800.0f - 6400.0f;
    if (row == 0) { row = 1; x += 100.0f; }
    if (row == 127) { row = 126; x -= 100.0f; }
    if (column == 0) { column = 1; y += 100.0f; }
    if (column == 127) { column = 126; y -= 100.0f; }

    auto neighbourhood_empty = [&]() {
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                if (thermal_grid[r][c]) return false;
        return true;
    };
    int moves = 0;
    while (!neighbourhood_empty()) {
        if (moves == free_cell_search_limit) {
            if (!said_too_dense) std::printf("Thermal density is set way too high!\n");
            said_too_dense = true;
            x = 0.0f;
            y = 0.0f;
            row = 64;
            column = 64;
            break;
        }
        ++moves;
        ++row;
        x += 100.0f;
        if (row == 127) {
            row = 1;
            x -= 12600.0f;
            ++column;
            y += 100.0f;
            if (column == 127) {
                column = 1;
                y -= 12600.0f;
            }
        }
    }
    *x_out = x;
    *y_out = y;
    *row_out = row;
    *column_out = column;
}

void init_thermals() {
    const SimSettings& s = sim_settings;
    double count = std::trunc(163840000.0 * s.thermal_density);
    // A denser field cannot keep its thermals apart: the search for free cells would fail at
    // nearly every placement. The population is bound to what the field holds.
    const double most = std::trunc(163840000.0 * most_thermal_density);
    if (count > most) {
        std::printf("Thermal density %g is more than the field can hold; %d thermals are placed.\n",
                    double(s.thermal_density), int(most));
        count = most;
    }
    thermal_count = (count > 0.0) ? static_cast<int>(count) : 0;
    said_crowded = said_too_dense = false;
    for (auto& row : thermal_grid)
        for (Thermal*& cell : row) cell = nullptr;
    for (auto& words : thermal_grid_rows) words[0] = words[1] = 0;
    thermal_storage.assign(static_cast<std::size_t>(thermal_count), Thermal{});
    thermal_list = nullptr;
    for (int i = 0; i < thermal_count; ++i) {
        Thermal* t = &thermal_storage[i];
        t->next = thermal_list;
        thermal_list = t;
        float x, y;
        find_free_cell(&x, &y, &t->row, &t->column);
        set_thermal_cell(t->row, t->column, t);
        t->radius = static_cast<float>(gauss_random() * s.thermal_radius_sigma + s.thermal_radius_mean);
        t->ring_width = t->radius * 0.2f;
        t->strength = static_cast<float>(gauss_random() * s.thermal_strength_sigma + s.thermal_strength_mean);
        t->lifetime = static_cast<float>(gauss_random() * s.thermal_lifetime_sigma + s.thermal_lifetime_mean);
        set_thermal_now(t, x, y, random_int() * t->lifetime / 32768.0f);
    }
    rebuild_thermal_events();
}

namespace {

void respawn_thermal(Thermal* t) {
    const SimSettings& s = sim_settings;
    float x, y;
    find_free_cell(&x, &y, &t->row, &t->column);
    set_thermal_cell(t->row, t->column, t);
    t->radius = static_cast<float>(gauss_random() * s.thermal_radius_sigma + s.thermal_radius_mean);
    t->ring_width = t->radius * 0.1f;
    t->strength = static_cast<float>(gauss_random() * s.thermal_strength_sigma + s.thermal_strength_mean);
    set_thermal_now(t, x, y, 0.0f);
    t->lifetime = static_cast<float>(gauss_random() * s.thermal_lifetime_sigma + s.thermal_lifetime_mean);
}

// Looks at a thermal whose event has come: replaced when old or out of the field (true), else
// moved to its new cell when it left its own.
bool look_at(Thermal* t) {
    const float x = thermal_x(*t), y = thermal_y(*t);
    if (thermal_age(*t) > t->lifetime || !(x >= -6400.0f && x < 6400.0f) || !(y >= -6400.0f && y < 6400.0f)) {
        leave_cell(t);
        respawn_thermal(t);
        return true;
    }
    const int row = grid_index(x);
    const int column = grid_index(y);
    if (row != t->row || column != t->column) {
        if (thermal_grid[row][column] && !said_crowded) {
            std::printf("Error: multiple thermals in one location!\n");  // said once: it may recur every frame
            said_crowded = true;
        }
        leave_cell(t);
        set_thermal_cell(row, column, t);
        t->row = row;
        t->column = column;
    }
    return false;
}

void mark_due(Thermal* t) {
    if (t->is_due) return;  // both of its events came in this frame
    t->is_due = true;
    due.push_back(t);
}

}  // namespace

void update_thermals(double elapsed_ms) {
    follow_the_wind();
    thermal_clock_s += elapsed_ms * 0.001;
    due.clear();
    while (!life_heap.empty() && life_heap.front().when <= thermal_clock_s) mark_due(life_pop());
    for (int k = 0; k < 2; ++k) {
        if (!drifting[k]) continue;
        CrossingQueue& q = crossing_queue[k];
        while (q.size > 0 && q.at(0)->crossing[k] <= thermal_clock_s) {
            Thermal* t = q.at(0);
            if (++q.head == q.capacity()) q.head = 0;
            --q.size;
            t->queued[k] = false;
            mark_due(t);
        }
    }
    if (due.empty()) return;
    // In the order of the list: a replacement draws random numbers and looks for a free cell,
    // so the order is part of the population's future.
    if (due.size() > 1)
        std::sort(due.begin(), due.end(), [](const Thermal* a, const Thermal* b) { return a->rank < b->rank; });
    for (Thermal* t : due) {
        t->is_due = false;
        const bool replaced = look_at(t);
        if (t->life_slot < 0)
            life_push(t);
        else if (replaced)
            life_moved(t);
        for (int k = 0; k < 2; ++k) {
            if (!drifting[k]) continue;
            if (t->queued[k] && replaced) crossing_leave(t, k);
            if (!t->queued[k]) crossing_enter(t, k);
        }
    }
}
