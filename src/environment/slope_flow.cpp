#include "environment/slope_flow.h"

#include <algorithm>
#include <cmath>

namespace {

const double pi = 3.14159265358979323846;
const double most_flow_speed = 3.0;  // per unit wind: the fastest the flow is taken to blow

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

// The flow is solved on at most this many panels and evaluated at most this many times over its
// grid (a panel's influence at a grid point each), so that any site solves in well under two
// seconds: a site with more detail than that has its panels and columns made coarser, and a
// surface with more corners than the panels can follow is simplified for the flow (the ground the
// glider meets keeps every point).
const int most_panels = 1000;
const double most_grid_evaluations = 2.5e7;
const int most_surface_points = 600;

// The surface with its points fewer than `most` (Douglas-Peucker, the tolerance doubled until
// they are), its ends kept.
std::vector<Vec> simplified(const std::vector<Vec>& surface, int most) {
    if (int(surface.size()) <= most) return surface;
    for (double tolerance = 0.1;; tolerance *= 2.0) {
        std::vector<bool> keep(surface.size(), false);
        keep.front() = keep.back() = true;
        std::vector<std::pair<std::size_t, std::size_t>> spans{{0, surface.size() - 1}};
        while (!spans.empty()) {
            const auto [from, to] = spans.back();
            spans.pop_back();
            const Vec d = surface[to] - surface[from];
            const double l = length(d);
            double farthest = 0.0;
            std::size_t at = from;
            for (std::size_t i = from + 1; i < to; ++i) {
                const Vec e = surface[i] - surface[from];
                const double off = l > 0.0 ? std::fabs(cross(d, e)) / l : length(e);
                if (off > farthest) farthest = off, at = i;
            }
            if (farthest > tolerance) {
                keep[at] = true;
                spans.push_back({from, at});
                spans.push_back({at, to});
            }
        }
        std::vector<Vec> out;
        for (std::size_t i = 0; i < surface.size(); ++i)
            if (keep[i]) out.push_back(surface[i]);
        if (int(out.size()) <= most) return out;
    }
}

// The concave corners of a surface (turning away from the air by more than 5 degrees): the air
// in them is still, and the source strengths change fastest there, so the panels are graded
// finer toward them.
std::vector<Vec> concave_corners(const std::vector<Vec>& surface) {
    std::vector<Vec> corners;
    for (std::size_t i = 1; i + 1 < surface.size(); ++i) {
        const Vec a = surface[i] - surface[i - 1], b = surface[i + 1] - surface[i];
        if (std::atan2(cross(a, b), dot(a, b)) < -5.0 * pi / 180.0) corners.push_back(surface[i]);
    }
    return corners;
}

double distance_to(const std::vector<Vec>& points, Vec p) {
    double d = 1e300;
    for (const Vec& q : points) d = std::min(d, length(p - q));
    return d;
}

// A unit source panel's velocity at (x, z): the panel from a to b, its normal on the air's side.
void unit_panel_velocity(double ax, double az, double bx, double bz, double x, double z, double* u, double* w) {
    const double lx = bx - ax, lz = bz - az, len2 = lx * lx + lz * lz;
    // Farther than four panel lengths the panel is a point source of its strength times its length
    // (within half a per cent of the panel's own field there).
    const double mx = x - 0.5 * (ax + bx), mz = z - 0.5 * (az + bz), rm2 = mx * mx + mz * mz;
    if (rm2 > 16.0 * len2) {
        const double k = std::sqrt(len2) / (2.0 * pi * rm2);
        *u = k * mx;
        *w = k * mz;
        return;
    }
    const double len = std::sqrt(len2);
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

std::vector<std::pair<double, double>> slope_flow_surface(const SiteFile& site) {
    std::vector<std::pair<double, double>> points;
    if (site.profile.size() < 2) return points;
    for (const Vec& v : simplified(flow_surface(site), most_surface_points)) points.push_back({v.x, v.z});
    return points;
}

bool solve_slope_panels(const SiteFile& site, SlopePanels& panels, std::string* why) {
    panels = SlopePanels{};
    if (site.profile.size() < 2) {
        *why = "the profile has fewer than two points";
        return false;
    }
    const std::vector<Vec> surface = simplified(flow_surface(site), most_surface_points);
    const std::vector<double> features = features_of(site);
    const std::vector<Vec> corners = concave_corners(surface);
    // Panels of 1/100 of the relief at the bends (0.75 ... 10 ft), growing by 15 % of the distance
    // from the nearest bend to at most 500 ft, and graded from an eighth of that toward each concave
    // corner, where the flow into the corner stops (4 % of the wind 5 ft off a half-cylinder's
    // foot with them, 7 % without). A site too detailed for the panels has them all made larger.
    const double finest = std::clamp(relief_of(site) / 100.0, 0.75, 10.0);
    const auto lay = [&](double scale, bool keep) {
        int count = 0;
        const double base = finest * scale, graded = std::max(0.05, base / 8.0);
        for (std::size_t i = 0; i + 1 < surface.size(); ++i) {
            const Vec a = surface[i], b = surface[i + 1];
            const double len = length(b - a);
            if (!(len > 1e-9)) continue;
            double at = 0.0;
            while (at < len - 1e-9) {
                const Vec here = a + (at / len) * (b - a);
                double size = std::clamp(base + 0.15 * distance_to(features, here.x), base, 500.0 * scale);
                if (!corners.empty()) size = std::min(size, graded + 0.3 * distance_to(corners, here));
                const double step = std::min(size, len - at);
                if (keep) {
                    const Vec to = a + ((at + step) / len) * (b - a);
                    panels.x0.push_back(here.x), panels.z0.push_back(here.z);
                    panels.x1.push_back(to.x), panels.z1.push_back(to.z);
                }
                at += step;
                ++count;
            }
        }
        return count;
    };
    double scale = 1.0;
    while (lay(scale, false) > most_panels) scale *= 1.25;
    lay(scale, true);
    panels.finest = std::max(finest * scale, 0.5);
    const int n = int(panels.x0.size());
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

namespace {

// The crests whose edge turns the flow from the front by more than 25 degrees, and the separated
// regions they shed, sized from measurements of flow over escarpments and forward- and
// backward-facing steps: no separation below a 25 degree turn (escarpments of the wind-tunnel
// studies of Bowen and Lindley, 1977, separate from about that slope); behind a sharp step
// (90 degrees) a bubble reattaching 1.5 step heights behind the edge and standing a tenth of the
// height at its highest (Moss and Baker, 1980); between the two in proportion to the turn. With
// the wind from behind, the lee of the crest behaves as a backward-facing step: its rotor
// reattaches about six step heights downwind (Armaly et al., 1983; Driver and Seegmiller, 1985).
std::vector<FlowSeparation> separations_of(const SiteFile& site) {
    std::vector<FlowSeparation> out;
    const std::vector<SitePoint>& p = site.profile;
    const double pi = 3.14159265358979323846;
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
        // The flow from the front runs from p[k-1] (larger across) over p[k] to p[k+1]. An edge
        // rounded by a few points turns the flow all the same: the turn is taken to the last
        // corner within a quarter of the relief behind this one, which is the crest.
        double lowest = p[k].height;
        for (std::size_t j = 0; j < k; ++j) lowest = std::min(lowest, p[j].height);
        const double relief = p[k].height - lowest;
        std::size_t crest = k;
        while (crest + 2 < p.size() && p[k].across - p[crest + 1].across <= 0.25 * relief) ++crest;
        const double rise_in = std::atan2(p[k].height - p[k - 1].height, p[k - 1].across - p[k].across);
        const double rise_out = std::atan2(p[crest + 1].height - p[crest].height, p[crest].across - p[crest + 1].across);
        const double turn = (rise_in - rise_out) * 180.0 / pi;
        if (turn <= 25.0) continue;
        FlowSeparation s;
        s.crest_across = p[crest].across;
        s.crest_height = p[crest].height;
        s.relief = p[crest].height - lowest;
        k = crest;  // the corners up to the crest are this edge's
        if (!(s.relief > 1.0)) continue;
        const double share = std::min(1.0, (turn - 25.0) / (90.0 - 25.0));
        s.bubble_length = 1.5 * s.relief * share;
        s.bubble_height = 0.1 * s.relief * share;
        s.lee_length = 6.0 * s.relief;
        out.push_back(s);
    }
    return out;
}

}  // namespace

bool compute_slope_flow(const SiteFile& site, SlopeFlow& flow, std::string* why) {
    SlopePanels panels;
    if (!solve_slope_panels(site, panels, why)) return false;
    flow = SlopeFlow{};
    flow.panel_count = int(panels.sigma.size());
    // Rows above the ground: 0.5 ft, then from 1 ft up by 15 % a row to 2000 ft.
    flow.above.push_back(0.5);
    for (double h = 1.0; h < 2000.0; h *= 1.15) flow.above.push_back(h);
    flow.above.push_back(2000.0);
    const std::size_t rows = flow.above.size();
    // Columns: 1 ft apart at the bends, 10 % of the distance farther out (at most 40 ft), and on
    // a steep face close enough that the ground rises at most 2 ft from one to the next (down to
    // 0.25 ft): the rows follow the ground, and neighbouring columns must see the air at nearly
    // the same heights. Over the course from 1500 ft (or five reliefs) beyond the outermost bends.
    // A site with more bends than the grid's evaluations allow has its columns spread wider.
    const std::vector<double> features = features_of(site);
    const double margin = std::max(1500.0, 5.0 * relief_of(site));
    const double first = *std::min_element(features.begin(), features.end()) - margin;
    const double last = *std::max_element(features.begin(), features.end()) + margin;
    const auto lay_columns = [&](double spread) {
        flow.across.clear();
        for (double x = first; x < last;) {
            flow.across.push_back(x);
            double step = std::clamp(spread * (1.0 + 0.1 * distance_to(features, x)), spread, 40.0 * spread);
            const double least = 0.25 * spread;
            for (int k = 0; k < 8; ++k) {  // the steepest ground over the step, by halving
                const double rise = std::fabs(site_ground_height(site, x + step) - site_ground_height(site, x));
                if (rise <= 2.0 * spread || step <= least) break;
                step = std::max(least, 0.5 * step);
            }
            x += step;
        }
        flow.across.push_back(last);
    };
    double spread = 1.0;
    lay_columns(spread);
    while (double(flow.across.size()) * double(rows) * double(flow.panel_count) > most_grid_evaluations) {
        spread *= 1.25;
        lay_columns(spread);
    }
    flow.u.resize(flow.across.size() * rows);
    flow.w.resize(flow.across.size() * rows);
    flow.upstream.resize(flow.across.size() * rows);
    // Within a wall layer of two panel lengths the panels' own field is rough (the flow crosses the
    // surface between their middles): there the flow is that at the layer's top, its part along
    // the ground kept and its part through the ground falling to nothing at the ground.
    const double wall_layer = 2.0 * panels.finest;
    for (std::size_t c = 0; c < flow.across.size(); ++c) {
        double slope;
        const double ground = site_ground_height(site, flow.across[c], &slope);
        const double norm = std::sqrt(1.0 + slope * slope);
        const double nx = -slope / norm, nz = 1.0 / norm;  // the ground's normal, into the air
        double layer_u = 0.0, layer_w = 0.0;
        slope_panels_velocity(panels, flow.across[c], ground + wall_layer, &layer_u, &layer_w);
        for (std::size_t r = 0; r < rows; ++r) {
            double u, w;
            if (flow.above[r] < wall_layer) {
                const double through = layer_u * nx + layer_w * nz, kept = flow.above[r] / wall_layer;
                u = layer_u - (1.0 - kept) * through * nx;
                w = layer_w - (1.0 - kept) * through * nz;
            } else {
                slope_panels_velocity(panels, flow.across[c], ground + flow.above[r], &u, &w);
            }
            // Beside a feature thinner or steeper than the panels can follow the potential flow
            // grows without bound; real air there separates. It is held to a few times the wind.
            const double speed = std::hypot(u, w);
            if (speed > most_flow_speed) {
                u *= most_flow_speed / speed;
                w *= most_flow_speed / speed;
            }
            flow.u[c * rows + r] = float(u);
            flow.w[c * rows + r] = float(w);
        }
        // The stream function up the column: the flux through it from the ground, which is a
        // streamline (the wind per unit, so the air that far upstream stood that high).
        double flux = 0.5 * std::fabs(flow.u[c * rows]) * flow.above[0];
        flow.upstream[c * rows] = float(flux);
        for (std::size_t r = 1; r < rows; ++r) {
            flux += 0.5 * (std::fabs(flow.u[c * rows + r - 1]) + std::fabs(flow.u[c * rows + r])) * (flow.above[r] - flow.above[r - 1]);
            flow.upstream[c * rows + r] = float(flux);
        }
    }
    // The grid's outer parts blend into the undisturbed wind at its edges, across and above.
    flow.blend_across = 0.4 * margin;
    flow.blend_above = 800.0;
    flow.separations = separations_of(site);
    return true;
}

namespace {
// How much of the grid's own values hold at a point inside it: all of them away from its edges,
// none at them, across and above (its outer parts blend into the undisturbed air).
double grid_held(const SlopeFlow& flow, double across, double above) {
    double held = 1.0;
    if (flow.blend_across > 0.0) {
        const double edge = std::min(across - flow.across.front(), flow.across.back() - across);
        if (edge < flow.blend_across) held = edge / flow.blend_across;
    }
    if (flow.blend_above > 0.0) {
        const double top = flow.above.back() - above;
        if (top < flow.blend_above) held *= top / flow.blend_above;
    }
    return held;
}
}  // namespace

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
    const double held = grid_held(flow, across, h);
    *u = -1.0 + held * (mix(flow.u) + 1.0);
    *w = held * mix(flow.w);
}

double slope_flow_upstream_height(const SlopeFlow& flow, const SiteFile& site, double across, double height) {
    const double above = height - site_ground_height(site, across);
    if (flow.across.size() < 2 || flow.upstream.empty() || !(across >= flow.across.front() && across <= flow.across.back()) ||
        !(above <= flow.above.back()))
        return std::max(0.0, above);
    const double h = std::max(above, 0.0);
    const std::size_t c = bracket(flow.across, across);
    const std::size_t rows = flow.above.size();
    const double fx = (across - flow.across[c]) / (flow.across[c + 1] - flow.across[c]);
    // Below the lowest row the flux falls to nothing at the ground.
    const auto column = [&](std::size_t k) {
        if (h <= flow.above.front()) return double(flow.upstream[k * rows]) * h / flow.above.front();
        const std::size_t r = bracket(flow.above, h);
        const double fz = (h - flow.above[r]) / (flow.above[r + 1] - flow.above[r]);
        return double(flow.upstream[k * rows + r]) + fz * double(flow.upstream[k * rows + r + 1] - flow.upstream[k * rows + r]);
    };
    const double inside = column(c) + fx * (column(c + 1) - column(c));
    // The grid's outer parts blend into the undisturbed air, as its flow does.
    return h + grid_held(flow, across, h) * (inside - h);
}

// The separated shear layer's depth per ft behind the crest.
const double bubble_layer_spread = 0.16;

double slope_flow_separated(const SlopeFlow& flow, const SiteFile& site, double across, double height, double wind_across) {
    double inside = 0.0;
    const double above = height - site_ground_height(site, across);
    for (const FlowSeparation& s : flow.separations) {
        double top = 0.0, layer = 0.0, share = 1.0;
        if (wind_across < 0.0) {
            // The bubble behind the crest: a sine-shaped dome over the ground, under the shear
            // layer shed at the crest, which spreads as it goes (about a sixth of the distance
            // behind the crest, as a mixing layer does). Behind the reattachment the air near the
            // ground gathers its speed again over another bubble's length.
            const double behind = s.crest_across - across;
            if (!(s.bubble_length > 0.0) || behind <= 0.0 || behind >= 2.0 * s.bubble_length) continue;
            if (behind < s.bubble_length) top = s.bubble_height * std::sin(3.14159265358979323846 * behind / s.bubble_length);
            else share = 2.0 - behind / s.bubble_length;
            layer = std::max(0.5 * top, bubble_layer_spread * std::min(behind, s.bubble_length));
        } else {
            // The rotor in the lee: below the crest's level in front of it, its top falling to
            // the ground where it reattaches; a shear layer above it half as deep again.
            const double ahead = across - s.crest_across;
            if (ahead <= 0.0 || ahead >= s.lee_length) continue;
            top = (s.crest_height - site_ground_height(site, across)) * (1.0 - ahead / s.lee_length);
            if (!(top > 0.5)) continue;
            layer = 0.5 * top;
        }
        if (!(layer > 0.0) || above >= top + layer) continue;
        inside = std::max(inside, share * (above <= top ? 1.0 : (top + layer - above) / layer));
    }
    return inside;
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
    if (flow.separations.empty()) return;
    const double separated = slope_flow_separated(flow, site, across, height, wind_across);
    if (!(separated > 0.0)) return;
    double slow_across, slow_up = 0.0;
    if (wind_across < 0.0) {
        slow_across = out[1] / 6.0;  // the bubble: slow air, no rise
    } else {
        slow_across = -0.2 * wind_across;  // the rotor: weak air back toward the crest
    }
    out[1] += separated * (slow_across - out[1]);
    out[2] += separated * (slow_up - out[2]);
}
