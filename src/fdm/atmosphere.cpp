#include "fdm/atmosphere.h"

#include <cmath>

namespace {

AtmosphereRow table[atmosphere_row_count];

// The rows every table of this atmosphere carries; the others come from the model below.
struct ListedRow {
    int row;
    double density;
};
const ListedRow listed_rows[] = {
    {0, 0.00237701},   {1, 0.00224098},  {2, 0.00211099},   {3, 0.00198684},
    {5, 0.00175537},   {10, 0.00126649}, {18, 0.0007086},   {30, 0.000223765},
    {50, 3.2696e-05},  {100, 5.1932e-07}, {120, 1.0827e-07},
};

// Density of the 1976 standard atmosphere relative to sea level, at a geopotential
// altitude in metres (valid to 84 852 m).
double standard_density_ratio(double h) {
    struct Layer {
        double base;    // m
        double t_base;  // K
        double lapse;   // K/m
    };
    static const Layer layers[] = {
        {0, 288.15, -0.0065},  {11000, 216.65, 0.0},   {20000, 216.65, 0.001},
        {32000, 228.65, 0.0028}, {47000, 270.65, 0.0}, {51000, 270.65, -0.0028},
        {71000, 214.65, -0.002},
    };
    const double g_m_over_r = 9.80665 * 0.0289644 / 8.3144598;  // K/m
    double pressure_ratio = 1.0;
    double temperature = 288.15;
    const int layer_count = sizeof layers / sizeof layers[0];
    for (int i = 0; i < layer_count; ++i) {
        const Layer& l = layers[i];
        const double top = (i + 1 < layer_count) ? layers[i + 1].base : 84852.0;
        const double dh = std::fmin(h, top) - l.base;
        if (dh <= 0.0) break;
        if (l.lapse == 0.0) {
            pressure_ratio *= std::exp(-g_m_over_r * dh / l.t_base);
            temperature = l.t_base;
        } else {
            temperature = l.t_base + l.lapse * dh;
            pressure_ratio *= std::pow(l.t_base / temperature, g_m_over_r / l.lapse);
        }
        if (h <= top) break;
    }
    return pressure_ratio * 288.15 / temperature;
}

double model_density(double altitude_ft) {
    return listed_rows[0].density * standard_density_ratio(altitude_ft * 0.3048);
}

void build_table() {
    const double step = 2000.0;
    for (int i = 0; i < atmosphere_row_count; ++i) {
        table[i].altitude = step * i;
        table[i].density = model_density(table[i].altitude);
    }
    // Above 60 000 ft the table departs from the model: scale the model by a factor that
    // passes through the listed rows and varies in log linearly between them.
    const int upper[] = {30, 50, 100, 120};
    double log_factor[4];
    for (int k = 0; k < 4; ++k) {
        for (const ListedRow& r : listed_rows)
            if (r.row == upper[k]) log_factor[k] = std::log(r.density / table[r.row].density);
    }
    for (int k = 0; k + 1 < 4; ++k) {
        for (int i = upper[k] + 1; i < upper[k + 1]; ++i) {
            const double f = double(i - upper[k]) / double(upper[k + 1] - upper[k]);
            table[i].density *= std::exp(log_factor[k] + f * (log_factor[k + 1] - log_factor[k]));
        }
    }
    for (const ListedRow& r : listed_rows) table[r.row].density = r.density;

    // Natural spline: M(i-1) + 4 M(i) + M(i+1) = 6 (ρ(i+1) - 2ρ(i) + ρ(i-1)) / h², M(0) = M(120) = 0,
    // solved by forward elimination and back substitution.
    const int n = atmosphere_row_count;
    double c_prime[atmosphere_row_count] = {};
    double d_prime[atmosphere_row_count] = {};
    for (int i = 1; i < n - 1; ++i) {
        const double rhs =
            6.0 * (table[i + 1].density - 2.0 * table[i].density + table[i - 1].density) / (step * step);
        const double below = (i > 1) ? 1.0 : 0.0;  // M(0) = 0 is known
        const double denom = 4.0 - below * c_prime[i - 1];
        c_prime[i] = 1.0 / denom;
        d_prime[i] = (rhs - below * d_prime[i - 1]) / denom;
    }
    table[0].second_derivative = 0.0;
    table[n - 1].second_derivative = 0.0;
    double next = 0.0;
    for (int i = n - 2; i >= 1; --i) {
        next = d_prime[i] - c_prime[i] * next;
        table[i].second_derivative = next;
    }
}

struct TableBuilder {
    TableBuilder() { build_table(); }
} table_builder;

}  // namespace

const AtmosphereRow* const atmosphere_table = table;

void atmosphere_lookup(double x, double* density_ratio) {
    if (!(x >= 0.0)) x = 0.0;  // below sea level (and a NaN) read the sea-level row
    int c;
    if (x >= 240000.0) {
        c = 119;
        x = 240000.0;
    } else {
        c = static_cast<int>(x * 0.0005);
    }
    const AtmosphereRow& lo = table[c];
    const AtmosphereRow& hi = table[c + 1];
    const double a = hi.altitude - x;
    const double b = x - lo.altitude;
    const double rho = (a * lo.density + b * hi.density) * 0.0005 +
                       (a * a * a * 0.0005 - 2000.0 * a) * lo.second_derivative / 6.0 +
                       (b * b * b * 0.0005 - 2000.0 * b) * hi.second_derivative / 6.0;
    *density_ratio = rho * 420.7181827667101;
}
