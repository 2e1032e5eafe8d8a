#include "environment/turbulence.h"

#include <algorithm>
#include <cmath>

#include "environment/site_file.h"

namespace {

const double pi = 3.14159265358979323846;

// The ziggurat of the normal density (Marsaglia and Tsang, 2000): 128 layers of equal area,
// reckoned once. A deviate is almost always one draw, a multiply and a compare.
struct Ziggurat {
    double x[129], ratio[128], f[129];
    Ziggurat() {
        const double r = 3.442619855899, area = 9.91256303526217e-3;  // the base layer's edge and each layer's area
        const auto density = [](double v) { return std::exp(-0.5 * v * v); };
        x[0] = area / density(r);  // the base layer reaches beyond r: its width is its area over f(r)
        x[1] = r;
        for (int i = 2; i < 128; ++i) x[i] = std::sqrt(-2.0 * std::log(area / x[i - 1] + density(x[i - 1])));
        x[128] = 0.0;
        for (int i = 0; i < 128; ++i) ratio[i] = x[i + 1] / x[i];
        for (int i = 0; i <= 128; ++i) f[i] = density(x[i]);
    }
};
const Ziggurat& ziggurat() {
    static const Ziggurat z;
    return z;
}

// The random source: a 64-bit counter stirred as SplitMix64 does, and normal deviates by the
// ziggurat.
struct Normal {
    std::uint64_t state = 1;
    std::uint64_t bits() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double uniform() { return (double(bits() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }  // (0, 1)
    double next() {
        const Ziggurat& z = ziggurat();
        for (;;) {
            const std::uint64_t b = bits();
            const int i = int(b & 127u);
            const double u = 2.0 * ((double(b >> 11) + 0.5) * (1.0 / 9007199254740992.0)) - 1.0;  // (-1, 1)
            const double v = u * z.x[i];
            if (std::fabs(u) < z.ratio[i]) return v;  // inside the layer's rectangle under the next
            if (i == 0) {
                // The tail beyond r (Marsaglia's method).
                double a, c;
                do {
                    a = -std::log(uniform()) / z.x[1];
                    c = -std::log(uniform());
                } while (c + c < a * a);
                return u < 0.0 ? -(z.x[1] + a) : z.x[1] + a;
            }
            // The wedge between the layers: under the density or not.
            if (z.f[i + 1] + uniform() * (z.f[i] - z.f[i + 1]) < std::exp(-0.5 * v * v)) return v;
        }
    }
};

// e^-x, by its series where x is small (a frame against a gust's time: within 2e-12), else the
// library's.
inline double decay(double x) {
    if (x < 0.2)
        return 1.0 - x * (1.0 - x * (1.0 / 2 - x * (1.0 / 6 - x * (1.0 / 24 - x * (1.0 / 120 - x * (1.0 / 720 - x * (1.0 / 5040 - x / 40320)))))));
    return std::exp(-x);
}

// A first-order Gauss-Markov process of unit variance: x' = -x/tau + noise, advanced over a time
// whose e^(-seconds / tau) is e.
struct FirstOrder {
    double x = 0.0;
    void advance(double e, Normal& n) { x = e * x + std::sqrt(std::max(0.0, 1.0 - e * e)) * n.next(); }
};

// The double pole of the transverse gusts: x1 = a/(s+a) n, x2 = a/(s+a) x1, the output
// sqrt(3) x1 + (1 - sqrt(3)) x2 having the Dryden form (1 + sqrt(3) s/a) / (1 + s/a)^2. Kept in
// units where the stationary covariance is P = [[1/2, 1/4], [1/4, 1/4]] (the output's variance
// is then 1), so that a change of a (speed, height) keeps the state stationary.
struct DoublePole {
    double x1 = 0.0, x2 = 0.0;
    // Advanced by at = a times the seconds, whose e^(-at) is e.
    void advance(double at, double e, Normal& n) {
        const double e2 = e * e;
        // Transition e^{At} of A = a [[-1, 0], [1, -1]] over t.
        const double y1 = e * x1, y2 = e * (at * x1 + x2);
        // The noise's covariance over t for unit intensity, divided by a (the state's units):
        // Q = a^2 int_0^t e^{-2as} [[1, as], [as, a^2 s^2]] ds.
        const double q11 = 0.5 * (1.0 - e2);
        const double q12 = 0.25 * (1.0 - e2 * (1.0 + 2.0 * at));
        const double q22 = 0.25 * (1.0 - e2 * (1.0 + 2.0 * at + 2.0 * at * at));
        // Its Cholesky factor.
        const double l11 = std::sqrt(std::max(0.0, q11));
        const double l21 = l11 > 1e-300 ? q12 / l11 : 0.0;
        const double l22 = std::sqrt(std::max(0.0, q22 - l21 * l21));
        const double n1 = n.next(), n2 = n.next();
        x1 = y1 + l11 * n1;
        x2 = y2 + l21 * n1 + l22 * n2;
    }
    double output() const { return std::sqrt(3.0) * x1 + (1.0 - std::sqrt(3.0)) * x2; }
};

struct Air {
    Normal normal;
    FirstOrder u, p;
    DoublePole v, w;
    double w_seen = 0.0, v_seen = 0.0;  // the gusts seen over the span (lagged)
    bool started = false;
} air;

// Draws a double pole's state from its stationary distribution.
void draw_stationary(DoublePole& d, Normal& n) {
    const double a = n.next(), b = n.next();
    d.x1 = std::sqrt(0.5) * a;                 // var 1/2
    d.x2 = 0.5 * d.x1 + std::sqrt(0.125) * b;  // cov 1/4, var 1/8 + 1/8 = 1/4
}

}  // namespace

void reset_turbulence(std::uint64_t seed) {
    air = Air{};
    air.normal.state = seed * 0x2545F4914F6CDD1DULL + 0x1234567ULL;
    air.u.x = air.normal.next();
    air.p.x = air.normal.next();
    draw_stationary(air.v, air.normal);
    draw_stationary(air.w, air.normal);
}

namespace {
// The model's scales, a row per foot of height from 10 to 1000 ft, reckoned once (the frame reads
// them, linearly between rows): 1 / L_u, sigma_u / sigma_w, and sqrt(0.8 h^(1/3) / L_w) of the
// rolling gradient's deviation.
struct ScaleRow {
    double inverse_length_u, ratio, p_scale;
};
const ScaleRow* scale_rows() {
    static ScaleRow rows[992];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 992; ++i) {
            const double h = std::min(1000.0, 10.0 + i), k = 0.177 + 0.000823 * h;
            rows[i] = {std::pow(k, 1.2) / h, 1.0 / std::pow(k, 0.4), std::sqrt(0.8 * std::cbrt(h) / h)};
        }
        made = true;
    }
    return rows;
}
ScaleRow scales_at(double h) {
    const ScaleRow* rows = scale_rows();
    const double at = std::min(990.0, std::max(0.0, h - 10.0));
    const int i = int(at);
    const double f = at - i;
    const ScaleRow &a = rows[i], &b = rows[i + 1];
    return {a.inverse_length_u + f * (b.inverse_length_u - a.inverse_length_u), a.ratio + f * (b.ratio - a.ratio),
            a.p_scale + f * (b.p_scale - a.p_scale)};
}

// The span's terms, kept for the last span: pi / 4b and pi / 3b (per ft of air passed, the span's
// lags of the rolling and pitching gradient and of the yawing one), and the rolling gradient's
// sqrt((pi / 4b)^(1/3) pi^2 / (8b)).
struct SpanTerms {
    double span = 0.0, per_4b = 0.0, per_3b = 0.0, p_factor = 0.0;
};
const SpanTerms& span_terms(double b) {
    static SpanTerms t;
    if (b != t.span) {
        t.span = b;
        t.per_4b = pi / (4.0 * b);
        t.per_3b = pi / (3.0 * b);
        t.p_factor = std::sqrt(std::cbrt(pi / (4.0 * b)) * pi * pi / (8.0 * b));
    }
    return t;
}
}  // namespace

void dryden_scales(double h, double* length_u, double* length_w, double* sigma_u_over_w) {
    const ScaleRow r = scales_at(h);
    *length_w = std::min(1000.0, std::max(10.0, h));
    *length_u = 1.0 / r.inverse_length_u;
    *sigma_u_over_w = r.ratio;
}

TurbulenceSample advance_turbulence(double seconds, double sigma_w, double h, double v, double span) {
    TurbulenceSample out;
    if (!(sigma_w > 0.0)) return out;
    const ScaleRow scale = scales_at(h);
    const double inverse_length_w = 1.0 / std::min(1000.0, std::max(10.0, h));
    const double speed = std::max(v, 5.0);  // frozen turbulence needs a speed through it
    const SpanTerms& sp = span_terms(std::max(span, 0.5));
    Normal& n = air.normal;
    // The frozen field passed in the frame (ft): each process advances by it over its length.
    // The longitudinal and lateral gusts share their length, the rolling gradient and the pitching
    // gradient's lag their time: one decay each.
    const double passed = seconds > 0.0 ? seconds * speed : 0.0;
    const double along_u = passed * scale.inverse_length_u, along_w = passed * inverse_length_w, along_4b = passed * sp.per_4b;
    const double decay_u = decay(along_u), decay_4b = decay(along_4b);
    if (passed > 0.0) {
        air.u.advance(decay_u, n);
        air.v.advance(along_u, decay_u, n);
        air.w.advance(along_w, decay(along_w), n);
        air.p.advance(decay_4b, n);
    }
    const double sigma_u = sigma_w * scale.ratio;
    out.gust[0] = sigma_u * air.u.x;
    out.gust[1] = sigma_u * air.v.output();
    out.gust[2] = sigma_w * air.w.output();
    // The rolling gradient: Phi_p(W) = sigma_w^2 / L_w * 0.8 (pi L_w / 4b)^(1/3) / (1 + (4bW/pi)^2),
    // a first-order process of variance sigma_w^2 / L_w * 0.8 (pi L_w / 4b)^(1/3) * pi^2 / (8b).
    out.dw_dy = sigma_w * scale.p_scale * sp.p_factor * air.p.x;
    // The gusts' change along the path, seen over the span: s/(1 + tau s) of the gust, over V, with
    // tau = 4b / (pi V) (pitching) and 3b / (pi V) (yawing): per ft passed, pi / 4b and pi / 3b.
    if (!air.started) {
        air.w_seen = out.gust[2];
        air.v_seen = out.gust[1];
        air.started = true;
    } else if (passed > 0.0) {
        air.w_seen += (1.0 - decay_4b) * (out.gust[2] - air.w_seen);
        air.v_seen += (1.0 - decay(passed * sp.per_3b)) * (out.gust[1] - air.v_seen);
    }
    out.dw_dx = (out.gust[2] - air.w_seen) * sp.per_4b;
    out.dv_dx = (out.gust[1] - air.v_seen) * sp.per_3b;
    return out;
}

double ground_blocking(double h) {
    const double lowest_length_w = 10.0;
    if (!(h < lowest_length_w)) return 1.0;
    return h > 0.0 ? std::cbrt(h / lowest_length_w) : 0.0;
}

double surface_roughness_ft(int surface) {
    // Roughness lengths of the surface layer (m): open sea 0.0002, wet beach 0.001, sand 0.003,
    // short grass 0.03, scrub 0.1, rock and boulders 0.05.
    static const double metres[site_surface_count] = {0.0002, 0.001, 0.003, 0.03, 0.1, 0.05};
    const int k = surface >= 0 && surface < site_surface_count ? surface : SURFACE_GRASS;
    return metres[k] / 0.3048;
}

double shear_factor(double height_ft, double reference_ft, int surface) {
    const double z0 = surface_roughness_ft(surface);
    return std::log((std::max(0.0, height_ft) + z0) / z0) / std::log((std::max(1.0, reference_ft) + z0) / z0);
}

double surface_turbulence_factor(int surface) {
    static double factors[site_surface_count] = {};
    if (factors[SURFACE_GRASS] == 0.0) {
        const double z = 20.0;
        for (int k = 0; k < site_surface_count; ++k)
            factors[k] = std::log(z / surface_roughness_ft(SURFACE_GRASS)) / std::log(z / surface_roughness_ft(k));
    }
    return factors[surface >= 0 && surface < site_surface_count ? surface : SURFACE_GRASS];
}
