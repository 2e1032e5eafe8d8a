#include "environment/thermals.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "fdm/generic.h"
#include "platform/random_source.h"
#include "settings/settings.h"

Thermal* thermal_list = nullptr;
int thermal_count = 0;
Thermal* thermal_grid[thermal_grid_size][thermal_grid_size];

namespace {

// The records live for the whole run; a replaced thermal reuses its record.
std::vector<Thermal> thermal_storage;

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

}  // namespace

void reset_thermals() {
    for (auto& row : thermal_grid)
        for (Thermal*& cell : row) cell = nullptr;
    thermal_storage.clear();
    thermal_list = nullptr;
    thermal_count = 0;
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
    thermal_storage.assign(static_cast<std::size_t>(thermal_count), Thermal{});
    thermal_list = nullptr;
    for (int i = 0; i < thermal_count; ++i) {
        Thermal* t = &thermal_storage[i];
        t->next = thermal_list;
        thermal_list = t;
        find_free_cell(&t->x, &t->y, &t->row, &t->column);
        thermal_grid[t->row][t->column] = t;
        t->radius = static_cast<float>(gauss_random() * s.thermal_radius_sigma + s.thermal_radius_mean);
        t->ring_width = t->radius * 0.2f;
        t->strength = static_cast<float>(gauss_random() * s.thermal_strength_sigma + s.thermal_strength_mean);
        t->lifetime = static_cast<float>(gauss_random() * s.thermal_lifetime_sigma + s.thermal_lifetime_mean);
        t->age = random_int() * t->lifetime / 32768.0f;
    }
}

void respawn_thermal(Thermal* t) {
    const SimSettings& s = sim_settings;
    find_free_cell(&t->x, &t->y, &t->row, &t->column);
    thermal_grid[t->row][t->column] = t;
    t->radius = static_cast<float>(gauss_random() * s.thermal_radius_sigma + s.thermal_radius_mean);
    t->ring_width = t->radius * 0.1f;
    t->strength = static_cast<float>(gauss_random() * s.thermal_strength_sigma + s.thermal_strength_mean);
    t->age = 0.0f;
    t->lifetime = static_cast<float>(gauss_random() * s.thermal_lifetime_sigma + s.thermal_lifetime_mean);
}

void update_thermals(double elapsed_ms) {
    const SimSettings& s = sim_settings;
    const float tau = static_cast<float>(elapsed_ms * 0.001);
    const double delta = s.wind_direction * degrees_to_radians;
    const float dx = static_cast<float>(std::cos(delta) * s.wind_velocity * tau);
    const float dy = static_cast<float>(std::sin(delta) * s.wind_velocity * tau);
    for (Thermal* t = thermal_list; t; t = t->next) {
        const float x = t->x + dx, y = t->y + dy, age = t->age + tau;
        t->x = x;
        t->y = y;
        t->age = age;
        if (age > t->lifetime || !(x >= -6400.0f && x < 6400.0f) || !(y >= -6400.0f && y < 6400.0f)) {
            thermal_grid[t->row][t->column] = nullptr;
            respawn_thermal(t);
            continue;
        }
        const int row = grid_index(x);
        const int column = grid_index(y);
        if (row == t->row && column == t->column) continue;
        if (thermal_grid[row][column]) std::printf("Error: multiple thermals in one location!\n");
        thermal_grid[t->row][t->column] = nullptr;
        thermal_grid[row][column] = t;
        t->row = row;
        t->column = column;
    }
}
