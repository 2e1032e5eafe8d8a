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

// The event queue: a binary heap of the thermals, earliest event first, each entry with its
// time beside it. Its room is taken when the population is made, so a frame allocates nothing.
struct Event {
    double when;  // s of the thermal clock: its life ends or it may leave its cell
    Thermal* thermal;
};
std::vector<Event> event_heap;
std::vector<Thermal*> due;  // a frame's thermals whose event has come

// The wind of the day the drift was worked out for.
struct DriftWind {
    bool known;
    float velocity, direction;
};
DriftWind drift_wind;
double drift_time_per_ft[2];  // 1 / drift velocity (s/ft), 0 without drift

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

// When the thermal may next change: the end of its life, or the time its drift takes it to an
// edge of its cell (the field's edge for the outer cells).
double next_event_of(const Thermal& t) {
    double next = t.born + double(t.lifetime) - life_margin;
    const double p0[2] = {t.x0, t.y0};
    const int index[2] = {t.row, t.column};
    for (int k = 0; k < 2; ++k) {
        const double v = thermal_drift_v[k];
        if (v == 0.0) continue;
        const double low = index[k] * double(thermal_cell_ft) - thermal_field_half_ft;
        const double edge = v > 0.0 ? low + thermal_cell_ft - cell_margin : low + cell_margin;
        const double crossing = t.t0 + (edge - p0[k]) * drift_time_per_ft[k];
        if (crossing < next) next = crossing;
    }
    if (!(next > thermal_clock_s)) next = thermal_clock_s + recheck;
    return next;
}

void sift_up(int slot) {
    const Event e = event_heap[slot];
    while (slot > 0) {
        const int parent = (slot - 1) / 2;
        if (!(e.when < event_heap[parent].when)) break;
        event_heap[slot] = event_heap[parent];
        slot = parent;
    }
    event_heap[slot] = e;
}

void sift_down(int slot) {
    const int n = static_cast<int>(event_heap.size());
    const Event e = event_heap[slot];
    for (;;) {
        int child = 2 * slot + 1;
        if (child >= n) break;
        // The earlier child, chosen by arithmetic: which one it is cannot be guessed ahead.
        child += int(child + 1 < n) & int(event_heap[child + 1 < n ? child + 1 : child].when < event_heap[child].when);
        if (!(event_heap[child].when < e.when)) break;
        event_heap[slot] = event_heap[child];
        slot = child;
    }
    event_heap[slot] = e;
}

void heap_push(Thermal* t, double when) {
    event_heap.push_back({when, t});  // within the room taken when the population was made
    sift_up(static_cast<int>(event_heap.size()) - 1);
}

Thermal* heap_pop() {
    Thermal* top = event_heap.front().thermal;
    const Event last = event_heap.back();
    event_heap.pop_back();
    if (!event_heap.empty()) {
        event_heap[0] = last;
        sift_down(0);
    }
    return top;
}

void set_drift_from_settings() {
    const SimSettings& s = sim_settings;
    const double delta = s.wind_direction * degrees_to_radians;
    thermal_drift_v[0] = std::cos(delta) * s.wind_velocity;
    thermal_drift_v[1] = std::sin(delta) * s.wind_velocity;
    for (int k = 0; k < 2; ++k) drift_time_per_ft[k] = thermal_drift_v[k] != 0.0 ? 1.0 / thermal_drift_v[k] : 0.0;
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
    event_heap.clear();
    int rank = 0;
    for (Thermal* t = thermal_list; t; t = t->next) ++rank;
    event_heap.reserve(static_cast<std::size_t>(rank));
    due.reserve(static_cast<std::size_t>(rank));
    // Every thermal is looked at in the next update, which then orders them by their events.
    rank = 0;
    for (Thermal* t = thermal_list; t; t = t->next) {
        t->rank = rank++;
        heap_push(t, thermal_clock_s + recheck);
    }
}

void reset_thermals() {
    for (auto& row : thermal_grid)
        for (Thermal*& cell : row) cell = nullptr;
    for (auto& words : thermal_grid_rows) words[0] = words[1] = 0;
    thermal_storage.clear();
    event_heap.clear();
    due.clear();
    thermal_list = nullptr;
    thermal_count = 0;
    thermal_clock_s = 0.0;
    thermal_drift_v[0] = thermal_drift_v[1] = 0.0;
    drift_time_per_ft[0] = drift_time_per_ft[1] = 0.0;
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
            std::printf("Thermal density is set way too high!\n");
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
    const double count = std::trunc(163840000.0 * s.thermal_density);
    // More thermals than cells can never be placed apart; the population is capped at the
    // number of grid cells the field offers.
    const double cell_limit = double(thermal_grid_size) * thermal_grid_size;
    thermal_count = (count > 0.0) ? static_cast<int>(std::fmin(count, cell_limit)) : 0;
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

// Looks at a thermal whose event has come: replaced when old or out of the field, moved to its
// new cell when it left its own. Returns the time of its next event.
double look_at(Thermal* t) {
    const float x = thermal_x(*t), y = thermal_y(*t);
    if (thermal_age(*t) > t->lifetime || !(x >= -6400.0f && x < 6400.0f) || !(y >= -6400.0f && y < 6400.0f)) {
        leave_cell(t);
        respawn_thermal(t);
    } else {
        const int row = grid_index(x);
        const int column = grid_index(y);
        if (row != t->row || column != t->column) {
            if (thermal_grid[row][column]) std::printf("Error: multiple thermals in one location!\n");
            leave_cell(t);
            set_thermal_cell(row, column, t);
            t->row = row;
            t->column = column;
        }
    }
    return next_event_of(*t);
}

bool is_due(int slot) {
    return slot < static_cast<int>(event_heap.size()) && event_heap[slot].when <= thermal_clock_s;
}

}  // namespace

void update_thermals(double elapsed_ms) {
    follow_the_wind();
    thermal_clock_s += elapsed_ms * 0.001;
    if (!is_due(0)) return;
    // Most frames have at most one thermal due: the earliest, with neither of its children in
    // the queue due too. It is looked at and goes down the queue to its new place.
    if (!is_due(1) && !is_due(2)) {
        event_heap[0].when = look_at(event_heap[0].thermal);
        sift_down(0);
        return;
    }
    // Several: looked at in the order of the list (a replacement draws random numbers and looks
    // for a free cell, so the order is part of the population's future).
    due.clear();
    while (is_due(0)) due.push_back(heap_pop());
    std::sort(due.begin(), due.end(), [](const Thermal* a, const Thermal* b) { return a->rank < b->rank; });
    for (Thermal* t : due) heap_push(t, look_at(t));
}
