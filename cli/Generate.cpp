#include "cli/Generate.h"

#include <algorithm>
#include <cmath>

namespace varnel::cli {

namespace {

class Sequence {
public:
    explicit Sequence(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Pick(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    double Sign() { return (Next() & 1) != 0 ? 1.0 : -1.0; }

private:
    uint64_t state_;
};

// Four significant digits, as an engineer would type them.
float Tidy(double v) {
    if (v == 0.0 || !std::isfinite(v)) { return 0.0f; }
    const double p = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 3.0);
    return static_cast<float>(std::round(v / p) * p);
}

// US customary values (in, ksi, kip, kip-ft, kip/ft, kip-ft/ft, lb/ft3) to the metric set of the
// interface (mm, MPa, kN, kN-m, kN/m, kN-m/m, kg/m3).
struct Scale {
    double length = 1, stress = 1, force = 1, moment = 1, lineForce = 1, lineMoment = 1, density = 1;
};

Scale ScaleFor(uint8_t units) {
    if (units != 1) { return {}; }
    return {25.4, 6.894757, 4.448222, 1.355818, 14.59390, 4.448222, 16.01846};
}

const double kLevels[3] = {0.3, 0.6, 1.0};  // light, medium and heavily loaded elements

}  // namespace

ModelInput GenerateModel(const GenerateOptions& o) {
    Sequence rng(o.Seed);
    const Scale s = ScaleFor(o.Units);
    ModelInput m;
    m.Units = o.Units;
    m.NumNodes = o.Nodes;
    // A design needs a service combination (displacements) and an ultimate one (strength).
    const int32_t ultimate = o.Ultimate >= 0 ? o.Ultimate : std::max(1, o.Combos / 2);
    m.ComboType.assign(static_cast<std::size_t>(o.Combos), 0);
    for (int32_t c = o.Combos - ultimate; c < o.Combos; ++c) {
        if (c >= 0) { m.ComboType[static_cast<std::size_t>(c)] = 1; }
    }

    // Per combination: the share of gravity load, the direction of the lateral load, and whether
    // it is factored (service combinations carry about 60 % of the factored effects).
    std::vector<double> gravity(static_cast<std::size_t>(o.Combos)), lateral(gravity.size()), factor(gravity.size());
    for (std::size_t c = 0; c < gravity.size(); ++c) {
        gravity[c] = rng.Between(0.6, 1.0);
        lateral[c] = rng.Sign() * rng.Between(0.3, 1.0);
        factor[c] = m.ComboType[c] == 1 ? 1.0 : 0.6;
    }
    const auto combos = static_cast<std::size_t>(o.Combos);

    AnalysisInput& a = m.Analysis;
    a.Available = 1;
    a.Combos = o.Combos;
    a.Nodes = o.Nodes;
    a.Plates = o.Plates;
    a.Stiffeners = o.Stiffeners;

    a.NodeDisplacements.reserve(static_cast<std::size_t>(o.Nodes) * combos * 6);
    for (int32_t n = 0; n < o.Nodes; ++n) {
        const double height = rng.Between(0.05, 1.0);  // fraction of the wall height
        const double drift = 1.5 * height * height;     // in at the top under full lateral load
        for (std::size_t c = 0; c < combos; ++c) {
            const double f = factor[c];
            const double v[6] = {f * lateral[c] * drift, f * 0.3 * lateral[c] * drift, -f * gravity[c] * 0.05 * height,
                                 f * 0.001 * lateral[c], f * 0.004 * lateral[c] * height, 0.0002 * lateral[c]};
            for (int k = 0; k < 3; ++k) { a.NodeDisplacements.push_back(Tidy(v[k] * s.length)); }
            for (int k = 3; k < 6; ++k) { a.NodeDisplacements.push_back(Tidy(v[k])); }
        }
    }

    static const double kThickness[4] = {8, 10, 12, 14};
    static const double kFc[3] = {4, 5, 6};
    m.PlateElements.reserve(static_cast<std::size_t>(o.Plates));
    a.PlateForces.reserve(static_cast<std::size_t>(o.Plates) * combos * 6);
    for (int32_t e = 0; e < o.Plates; ++e) {
        const double t = kThickness[rng.Pick(4)];
        const double fc = kFc[rng.Pick(3)];
        PlateInput p;
        p.Thickness = Tidy(t * s.length);
        p.fc = Tidy(fc * s.stress);
        p.fy = Tidy(60 * s.stress);
        p.Es = Tidy(29000 * s.stress);
        p.MinRatioOfRFT = 0.25f;
        p.MaxRatioOfRFT = 2.5f;
        p.MinRatioOfRFT_v = 0.15f;
        p.MaxRatioOfRFT_v = 2.5f;
        p.NumCurtains = t > 10 ? 2 : static_cast<uint8_t>(1 + rng.Pick(2));
        // Two curtains near the faces; a single curtain in the middle of the wall.
        p.CoverToRFT_X = Tidy((p.NumCurtains == 1 ? t / 2 : 1.5) * s.length);
        p.CoverToRFT_Y = Tidy((p.NumCurtains == 1 ? t / 2 : 2.0) * s.length);
        m.PlateElements.push_back(p);

        // Force levels relative to the section: f'c t per foot of wall (kip/ft) and f'c t^2 (kip-ft/ft).
        const double level = kLevels[rng.Pick(3)];
        const double squash = fc * t * 12;
        // A single curtain sits at mid-thickness and resists little bending: such walls carry mostly
        // membrane forces.
        const double bending = fc * t * t / 12 * (p.NumCurtains == 1 ? 0.15 : 1.0);
        const double nx = rng.Between(-0.04, 0.015), ny = rng.Between(-0.12, 0.02), nxy = rng.Between(-0.03, 0.03);
        const double mx = rng.Between(-0.04, 0.04), my = rng.Between(-0.05, 0.05), mxy = rng.Between(-0.01, 0.01);
        for (std::size_t c = 0; c < combos; ++c) {
            const double f = factor[c] * level;
            const double g = gravity[c], w = lateral[c];
            a.PlateForces.push_back(Tidy(f * (0.5 * g + 0.5 * w) * nx * squash * s.lineForce));
            a.PlateForces.push_back(Tidy(f * (0.7 * g + 0.3 * w) * ny * squash * s.lineForce));
            a.PlateForces.push_back(Tidy(f * w * nxy * squash * s.lineForce));
            a.PlateForces.push_back(Tidy(f * (0.3 * g + 0.7 * w) * mx * bending * s.lineMoment));
            a.PlateForces.push_back(Tidy(f * (0.3 * g + 0.7 * w) * my * bending * s.lineMoment));
            a.PlateForces.push_back(Tidy(f * w * mxy * bending * s.lineMoment));
        }
    }

    static const double kWidth[5] = {12, 16, 18, 20, 24};
    static const double kHeight[5] = {16, 18, 24, 30, 36};
    static const double kDiameter[4] = {18, 20, 24, 30};
    const double pi = 3.14159265358979323846;
    m.StiffenerElements.reserve(static_cast<std::size_t>(o.Stiffeners));
    a.StiffenerForces.reserve(static_cast<std::size_t>(o.Stiffeners) * combos * 12);
    for (int32_t e = 0; e < o.Stiffeners; ++e) {
        StiffenerInput st;
        const int kind = rng.Pick(5);  // rectangular in arrangements 0, 1, 2; circular; flanged
        const double fc = kFc[rng.Pick(3)];
        double w = 0, h = 0, area = 0, acp2pcp = 0, small = 0;
        if (kind == 3) {
            w = h = kDiameter[rng.Pick(4)];
            st.SectionType = 1;
            st.SectionProjection = 1;
            st.RFTType = 3;
            area = pi * w * w / 4;
            acp2pcp = area * area / (pi * w);
            small = w;
        } else {
            w = kWidth[rng.Pick(5)];
            h = kHeight[rng.Pick(5)];
            st.SectionType = 0;
            st.RFTType = static_cast<uint8_t>(kind == 4 ? rng.Pick(3) : kind);
            area = w * h;
            acp2pcp = area * area / (2 * (w + h));
            small = std::min(w, h);
            if (kind == 4) {
                // A wall strip on one or both sides of the column: length along the height, the
                // wall's thickness across it.
                st.SectionProjection = static_cast<uint8_t>(rng.Pick(3));
                const double tf = std::min(w, 8.0 + 2.0 * rng.Pick(2));
                st.LeftFlangeWidth = Tidy(24.0 * (1 + rng.Pick(2)) * s.length);
                st.LeftFlangeThickness = Tidy(tf * s.length);
                if (rng.Pick(2) == 1) {
                    st.RightFlangeWidth = st.LeftFlangeWidth;
                    st.RightFlangeThickness = st.LeftFlangeThickness;
                }
                area += (st.LeftFlangeWidth + st.RightFlangeWidth) / s.length * tf;
            }
        }
        st.SectionWidth = Tidy(w * s.length);
        st.sectionHeight = Tidy(h * s.length);
        st.fc = Tidy(fc * s.stress);
        st.density = Tidy(150 * s.density);
        st.fy = Tidy(60 * s.stress);
        st.Es = Tidy(29000 * s.stress);
        st.MinRatioOfRFT = 1.0f;
        st.MaxRatioOfRFT = 4.0f;
        st.Cover_Z = st.Cover_Y = Tidy(2.5 * s.length);
        st.Cover_Z_st = st.Cover_Y_st = Tidy(1.5 * s.length);
        st.DesignAsColumn = kind == 1 ? 0 : 1;
        m.StiffenerElements.push_back(st);

        // Demands scaled to the section: squash load f'c Ag (kip), f'c Ag h (kip-ft), the
        // shear strength sqrt(f'c) b d (kip) and the threshold torque sqrt(f'c) Acp^2/pcp (kip-ft).
        const double level = kLevels[rng.Pick(3)];
        const double sqrtFc = std::sqrt(fc * 1000);
        const double squash = fc * area;
        const double bending = fc * area * small / 12;
        const double shear = sqrtFc * 0.8 * area / 1000;
        const double torque = 0.75 * sqrtFc * acp2pcp / 12000;
        const double pg = rng.Between(0.05, 0.25), pw = rng.Between(0.0, 0.08);
        const double my = rng.Between(0.01, 0.07), mz = rng.Between(0.01, 0.07);
        const double vy = rng.Between(0.3, 2.0), vz = rng.Between(0.3, 2.0), tq = rng.Between(0.2, 2.5);
        for (std::size_t c = 0; c < combos; ++c) {
            const double f = factor[c] * level;
            const double g = gravity[c], wl = lateral[c];
            for (int end = 0; end < 2; ++end) {
                const double turn = end == 0 ? 1.0 : -0.8;  // double curvature
                const double forces[6] = {f * (-pg * g + pw * wl) * squash, f * wl * vy * shear,
                                          f * wl * vz * shear * 0.5,        f * wl * tq * torque,
                                          f * turn * wl * my * bending,     f * turn * (0.3 * g + wl) * mz * bending};
                a.StiffenerForces.push_back(Tidy(forces[0] * s.force));
                a.StiffenerForces.push_back(Tidy(forces[1] * s.force));
                a.StiffenerForces.push_back(Tidy(forces[2] * s.force));
                a.StiffenerForces.push_back(Tidy(forces[3] * s.moment));
                a.StiffenerForces.push_back(Tidy(forces[4] * s.moment));
                a.StiffenerForces.push_back(Tidy(forces[5] * s.moment));
            }
        }
    }
    return m;
}

}  // namespace varnel::cli
