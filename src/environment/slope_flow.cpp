#include "environment/slope_flow.h"

#include <algorithm>
#include <cmath>

namespace {

const double pi = 3.14159265358979323846;

struct Vec {
    double x, z;  // across, up
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.z}; }
double length(Vec a) { return std::hypot(a.x, a.z); }
double cross(Vec a, Vec b) { return a.x * b.z - a.z * b.x; }
double dot(Vec a, Vec b) { return a.x * b.x + a.z * b.z; }
Vec left_of(Vec d) { return {-d.z, d.x}; }
Vec rotated(Vec a, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * a.x - s * a.z, s * a.x + c * a.z};
}

double relief_of(const SiteFile& site) {
    double low = site.profile.front().height, high = low;
    for (const SitePoint& p : site.profile) low = std::min(low, p.height), high = std::max(high, p.height);
    return std::max(1.0, high - low);
}

// Where the cross-section bends (its interior points that turn it by more than half a degree):
// the panels and the grid are finest there.
std::vector<double> features_of(const SiteFile& site) {
    std::vector<double> f;
    const std::vector<SitePoint>& p = site.profile;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const Vec a{p[i].across - p[i - 1].across, p[i].height - p[i - 1].height};
        const Vec b{p[i + 1].across - p[i].across, p[i + 1].height - p[i].height};
        if (std::fabs(std::atan2(cross(a, b), dot(a, b))) > 0.5 * pi / 180.0) f.push_back(p[i].across);
    }
    if (f.empty()) f.push_back(0.5 * (p.front().across + p.back().across));
    return f;
}

double distance_to(const std::vector<double>& features, double x) {
    double d = 1e300;
    for (double f : features) d = std::min(d, std::fabs(x - f));
    return d;
}

// The surface the flow sees: the profile extended level far beyond both ends, each convex corner
// rounded to the site's radius (the fillet's tangent points at most 45 % along each stretch).
std::vector<Vec> flow_surface(const SiteFile& site) {
    const std::vector<SitePoint>& p = site.profile;
    const double extension = std::max(20000.0, 60.0 * relief_of(site));
    std::vector<Vec> raw;
    raw.push_back({p.front().across + extension, p.front().height});
    for (const SitePoint& q : p) raw.push_back({q.across, q.height});
    raw.push_back({p.back().across - extension, p.back().height});
    if (!(site.corner_radius > 0.0)) return raw;
    std::vector<Vec> out{raw.front()};
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        const Vec in = raw[i] - raw[i - 1], next = raw[i + 1] - raw[i];
        const double l1 = length(in), l2 = length(next);
        const Vec d1 = (1.0 / l1) * in, d2 = (1.0 / l2) * next;
        const double turn = std::atan2(cross(d1, d2), dot(d1, d2));
        // Traversed toward the back with the air on the right: a left turn bulges into the air.
        if (!(turn > 1e-6)) {
            out.push_back(raw[i]);
            continue;
        }
        double tangent = site.corner_radius * std::tan(0.5 * turn);
        tangent = std::min(tangent, 0.45 * std::min(l1, l2));
        const double radius = tangent / std::tan(0.5 * turn);
        const Vec start = raw[i] - tangent * d1;
        const Vec centre = start + radius * left_of(d1);
        const Vec arm = start - centre;
        const int steps = std::max(2, int(std::ceil(turn / (3.0 * pi / 180.0))));
        for (int k = 0; k <= steps; ++k) out.push_back(centre + rotated(arm, turn * k / steps));
    }
    out.push_back(raw.back());
    return out;
}

// A unit source panel's velocity at (x, z): the panel from a to b, its normal on the air's side.
void unit_panel_velocity(double ax, double az, double bx, double bz, double x, double z, double* u, double* w) {
    const double lx = bx - ax, lz = bz - az, len = std::hypot(lx, lz);
    const double tx = lx / len, tz = lz / len, nx = tz, nz = -tx;
    const double px = x - ax, pz = z - az;
    const double xi = px * tx + pz * tz, zeta = px * nx + pz * nz;
    const double r1 = xi * xi + zeta * zeta, r2 = (xi - len) * (xi - len) + zeta * zeta;
    const double along = 0.5 * std::log(r1 / r2) / (2.0 * pi);
    double normal = (std::atan2(zeta, xi - len) - std::atan2(zeta, xi)) / (2.0 * pi);
    if (zeta == 0.0 && xi > 0.0 && xi < len) normal = 0.5;  // on the panel itself, from the air's side
    *u = along * tx + normal * nx;
    *w = along * tz + normal * nz;
}

// Gaussian elimination with partial pivoting; false when the system is singular.
bool solve_dense(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[std::size_t(r) * n + c]) > std::fabs(a[std::size_t(pivot) * n + c])) pivot = r;
        if (!(std::fabs(a[std::size_t(pivot) * n + c]) > 1e-12)) return false;
        if (pivot != c) {
            for (int k = 0; k < n; ++k) std::swap(a[std::size_t(c) * n + k], a[std::size_t(pivot) * n + k]);
            std::swap(b[c], b[pivot]);
        }
        const double inv = 1.0 / a[std::size_t(c) * n + c];
        for (int r = c + 1; r < n; ++r) {
            const double f = a[std::size_t(r) * n + c] * inv;
            if (f == 0.0) continue;
            double* row = &a[std::size_t(r) * n];
            const double* top = &a[std::size_t(c) * n];
            for (int k = c; k < n; ++k) row[k] -= f * top[k];
            b[r] -= f * b[c];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double sum = b[r];
        for (int k = r + 1; k < n; ++k) sum -= a[std::size_t(r) * n + k] * b[k];
        b[r] = sum / a[std::size_t(r) * n + r];
    }
    return true;
}

std::size_t bracket(const std::vector<double>& v, double x) {
    std::size_t low = 0, high = v.size() - 1;
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        if (v[mid] <= x) low = mid;
        else high = mid;
    }
    return low;
}

}  // namespace

bool solve_slope_panels(const SiteFile& site, SlopePanels& panels, std::string* why) {
    panels = SlopePanels{};
    if (site.profile.size() < 2) {
        *why = "the profile has fewer than two points";
        return false;
    }
    const std::vector<Vec> surface = flow_surface(site);
    const std::vector<double> features = features_of(site);
    // Panels of 1/100 of the relief at the bends (0.75 ... 10 ft), growing by 15 % of the distance
    // from the nearest bend to at most 500 ft. (The flow into a concave corner, a stagnation point,
    // is what needs them this fine: 2 % of the wind over a half-cylinder's foot.)
    const double finest = std::clamp(relief_of(site) / 100.0, 0.75, 10.0);
    for (std::size_t i = 0; i + 1 < surface.size(); ++i) {
        const Vec a = surface[i], b = surface[i + 1];
        const double len = length(b - a);
        if (!(len > 1e-9)) continue;
        double at = 0.0;
        while (at < len - 1e-9) {
            const Vec here = a + (at / len) * (b - a);
            const double size = std::clamp(finest + 0.15 * distance_to(features, here.x), finest, 500.0);
            const double step = std::min(size, len - at);
            const Vec from = a + (at / len) * (b - a), to = a + ((at + step) / len) * (b - a);
            panels.x0.push_back(from.x), panels.z0.push_back(from.z);
            panels.x1.push_back(to.x), panels.z1.push_back(to.z);
            at += step;
        }
    }
    const int n = int(panels.x0.size());
    if (n > 4000) {
        *why = "the cross-section needs more than 4000 panels";
        return false;
    }
    // No flow through the middle of any panel: the sources cancel the wind's normal component there.
    std::vector<double> a(std::size_t(n) * std::size_t(n)), b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double mx = 0.5 * (panels.x0[i] + panels.x1[i]), mz = 0.5 * (panels.z0[i] + panels.z1[i]);
        const double lx = panels.x1[i] - panels.x0[i], lz = panels.z1[i] - panels.z0[i], len = std::hypot(lx, lz);
        const double nx = lz / len, nz = -lx / len;
        for (int j = 0; j < n; ++j) {
            double u, w;
            if (i == j) {
                a[std::size_t(i) * n + j] = 0.5;
                continue;
            }
            unit_panel_velocity(panels.x0[j], panels.z0[j], panels.x1[j], panels.z1[j], mx, mz, &u, &w);
            a[std::size_t(i) * n + j] = u * nx + w * nz;
        }
        b[i] = -(-1.0 * nx);  // the wind from the front: (-1, 0)
    }
    if (!solve_dense(a, b, n)) {
        *why = "the flow over the cross-section cannot be solved (a singular system)";
        return false;
    }
    panels.sigma = std::move(b);
    return true;
}

void slope_panels_velocity(const SlopePanels& p, double across, double height, double* u, double* w) {
    double su = -1.0, sw = 0.0;
    for (std::size_t j = 0; j < p.sigma.size(); ++j) {
        double pu, pw;
        unit_panel_velocity(p.x0[j], p.z0[j], p.x1[j], p.z1[j], across, height, &pu, &pw);
        su += p.sigma[j] * pu;
        sw += p.sigma[j] * pw;
    }
    *u = su;
    *w = sw;
}

bool compute_slope_flow(const SiteFile& site, SlopeFlow& flow, std::string* why) {
    SlopePanels panels;
    if (!solve_slope_panels(site, panels, why)) return false;
    flow = SlopeFlow{};
    flow.panel_count = int(panels.sigma.size());
    // Columns: 1 ft apart at the bends, 10 % of the distance farther out (at most 40 ft), and on
    // a steep face close enough that the ground rises at most 2 ft from one to the next (down to
    // 0.25 ft): the rows follow the ground, and neighbouring columns must see the air at nearly
    // the same heights. Over the course from 1500 ft (or five reliefs) beyond the outermost bends.
    const std::vector<double> features = features_of(site);
    const double margin = std::max(1500.0, 5.0 * relief_of(site));
    const double first = *std::min_element(features.begin(), features.end()) - margin;
    const double last = *std::max_element(features.begin(), features.end()) + margin;
    for (double x = first; x < last;) {
        flow.across.push_back(x);
        double step = std::clamp(1.0 + 0.1 * distance_to(features, x), 1.0, 40.0);
        for (int k = 0; k < 8; ++k) {  // the steepest ground over the step, by halving
            const double rise = std::fabs(site_ground_height(site, x + step) - site_ground_height(site, x));
            if (rise <= 2.0 || step <= 0.25) break;
            step = std::max(0.25, 0.5 * step);
        }
        x += step;
    }
    flow.across.push_back(last);
    // Rows above the ground: 0.5 ft, then from 1 ft up by 15 % a row to 2000 ft.
    flow.above.push_back(0.5);
    for (double h = 1.0; h < 2000.0; h *= 1.15) flow.above.push_back(h);
    flow.above.push_back(2000.0);
    const std::size_t rows = flow.above.size();
    flow.u.resize(flow.across.size() * rows);
    flow.w.resize(flow.across.size() * rows);
    for (std::size_t c = 0; c < flow.across.size(); ++c) {
        const double ground = site_ground_height(site, flow.across[c]);
        for (std::size_t r = 0; r < rows; ++r) {
            double u, w;
            slope_panels_velocity(panels, flow.across[c], ground + flow.above[r], &u, &w);
            flow.u[c * rows + r] = float(u);
            flow.w[c * rows + r] = float(w);
        }
    }
    return true;
}

void slope_flow_at(const SlopeFlow& flow, const SiteFile& site, double across, double height, double* u, double* w) {
    *u = -1.0;
    *w = 0.0;
    if (flow.across.size() < 2 || !(across >= flow.across.front() && across <= flow.across.back())) return;
    const double above = height - site_ground_height(site, across);
    if (!(above <= flow.above.back())) return;
    const double h = std::max(above, flow.above.front());
    const std::size_t c = bracket(flow.across, across), r = bracket(flow.above, h);
    const std::size_t rows = flow.above.size();
    const double fx = (across - flow.across[c]) / (flow.across[c + 1] - flow.across[c]);
    const double fz = (h - flow.above[r]) / (flow.above[r + 1] - flow.above[r]);
    const auto mix = [&](const std::vector<float>& v) {
        const double a = v[c * rows + r] + fz * (v[c * rows + r + 1] - v[c * rows + r]);
        const double b = v[(c + 1) * rows + r] + fz * (v[(c + 1) * rows + r + 1] - v[(c + 1) * rows + r]);
        return a + fx * (b - a);
    };
    *u = mix(flow.u);
    *w = mix(flow.w);
}

void site_flow_wind(const SlopeFlow& flow, const SiteFile& site, double across, double height, double wind_along,
                    double wind_across, double out[3]) {
    double u, w;
    slope_flow_at(flow, site, across, height, &u, &w);
    // Per unit wind from the front, which blows toward falling across: the day's across component
    // is -1 times that unit.
    out[0] = wind_along;
    out[1] = -wind_across * u;
    out[2] = -wind_across * w;
}
