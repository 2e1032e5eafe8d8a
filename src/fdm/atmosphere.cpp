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

// Above 60 000 ft the table departs from the model: the model is scaled by a factor that
// passes through the listed rows 30, 50, 100 and 120. Its logarithm is a cubic spline over those
// rows that leaves row 30 level (the factor is 1 and flat below, where the table is the model)
// and is natural at the top, so the densities bend smoothly through the listed rows.
void scale_upper_rows() {
    const int knots[] = {30, 50, 100, 120};
    const int n = 4;
    double y[n], h[n - 1];
    for (int k = 0; k < n; ++k) {
        for (const ListedRow& r : listed_rows)
            if (r.row == knots[k]) y[k] = std::log(r.density / table[r.row].density);
    }
    for (int k = 0; k + 1 < n; ++k) h[k] = knots[k + 1] - knots[k];
    // Second derivatives m[0 .. n-1]: first row for the zero slope at row 30, inner rows the
    // usual continuity, m[n-1] = 0; solved by elimination and back substitution.
    double diag[n], upper[n], rhs[n], m[n];
    diag[0] = 2.0 * h[0];
    upper[0] = h[0];
    rhs[0] = 6.0 * (y[1] - y[0]) / h[0];
    for (int k = 1; k + 1 < n; ++k) {
        const double lower = h[k - 1];
        diag[k] = 2.0 * (h[k - 1] + h[k]);
        upper[k] = h[k];
        rhs[k] = 6.0 * ((y[k + 1] - y[k]) / h[k] - (y[k] - y[k - 1]) / h[k - 1]);
        const double w = lower / diag[k - 1];
        diag[k] -= w * upper[k - 1];
        rhs[k] -= w * rhs[k - 1];
    }
    m[n - 1] = 0.0;
    for (int k = n - 2; k >= 0; --k) m[k] = (rhs[k] - upper[k] * m[k + 1]) / diag[k];
    for (int k = 0; k + 1 < n; ++k) {
        for (int i = knots[k] + 1; i < knots[k + 1]; ++i) {
            const double a = (knots[k + 1] - i) / h[k], b = (i - knots[k]) / h[k];
            const double log_factor =
                a * y[k] + b * y[k + 1] + ((a * a * a - a) * m[k] + (b * b * b - b) * m[k + 1]) * h[k] * h[k] / 6.0;
            table[i].density *= std::exp(log_factor);
        }
    }
}

void build_table() {
    const double step = 2000.0;
    for (int i = 0; i < atmosphere_row_count; ++i) {
        table[i].altitude = step * i;
        table[i].density = model_density(table[i].altitude);
    }
    scale_upper_rows();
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
    const double sixth = 1.0 / 6.0;
    const double rho = (a * lo.density + b * hi.density) * 0.0005 +
                       (a * a * a * 0.0005 - 2000.0 * a) * lo.second_derivative * sixth +
                       (b * b * b * 0.0005 - 2000.0 * b) * hi.second_derivative * sixth;
    *density_ratio = rho * 420.7181827667101;
}
