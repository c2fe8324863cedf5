// A worked example of a two-curtain wall under compression and bending in both directions, designed
// through the public class in either unit system, against steel found here by strain compatibility
// written out from first principles (ACI 318-02 10.2, 9.3.2): no engine routine takes part in the
// expected values.
//
// Wall: h = 10 in, two curtains 2 in from each face (d' = 2 in, d = 8 in), f'c = 4000 psi
// (beta1 = 0.85), fy = 60000 psi, Es = 29000 ksi, minimum 0.25 %, maximum 4 % in both directions.
// Ultimate combination 2: Nx = -2500 lb/in, Mx = 55000 lb-in/in with a twisting moment of
// 5000 lb-in/in, so the Wood-Armer x moment is 55000 + 5000 = 60000 (My + |Mxy| = 3000 >= 0).
// Ultimate combination 3: Ny = -8000 lb/in, My = -40000 lb-in/in (the first face in compression).
// Combination 1 is a service combination far beyond the wall's strength; it must not count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "run/RunSession.h"

namespace varnel::testing {
namespace {

// --- the hand computation ------------------------------------------------------------------------

struct HandWall {
    double h = 10, cover = 2, fc = 4000, fy = 60000, Es = 29e6;
    double minRatio = 0.0025, maxRatio = 0.04;
};

struct DesignPoint {
    double phiPn, phiMn;
};

// Strip of unit width with As/2 in each curtain, neutral axis at depth c below the compression
// face: concrete strain 0.003 at that face, block 0.85 f'c over beta1 c, steel elastic-plastic, a
// curtain inside the block displacing its concrete. Moments about mid-depth.
DesignPoint AtNeutralAxis(const HandWall& w, double As, double c) {
    const double beta1 = 0.85, ecu = 0.003, ey = w.fy / w.Es;
    const double a = std::min(beta1 * c, w.h);
    const double Cc = 0.85 * w.fc * a;  // compression, acting at a/2
    auto curtain = [&](double depth, double& strain) {
        strain = ecu * (depth - c) / c;  // tension positive
        const double stress = std::clamp(w.Es * strain, -w.fy, w.fy);
        double F = As / 2 * stress;
        if (depth < a) { F += As / 2 * 0.85 * w.fc; }
        return F;
    };
    double eNear = 0, eFar = 0;
    const double Fnear = curtain(w.cover, eNear);     // the compression curtain
    const double Ffar = curtain(w.h - w.cover, eFar);  // the tension curtain
    const double Pn = Fnear + Ffar - Cc;
    const double arm = w.h / 2 - w.cover;
    const double Mn = Cc * (w.h / 2 - a / 2) - Fnear * arm + Ffar * arm;
    // ACI 318-02 9.3.2: 0.65 up to the yield strain, 0.9 from 0.005, linear between.
    double phi = 0.65;
    if (eFar >= 0.005) {
        phi = 0.9;
    } else if (eFar > ey) {
        phi = 0.65 + 0.25 * (eFar - ey) / (0.005 - ey);
    }
    return {phi * Pn, phi * Mn};
}

// Design moment strength at the design axial force Nu: the depth where phi Pn = Nu (phi Pn falls
// as c grows for these sections), found by bisection to machine precision.
double MomentStrengthAt(const HandWall& w, double As, double Nu) {
    double lo = 1e-6, hi = 3 * w.h;
    for (int i = 0; i < 200; ++i) {
        const double c = (lo + hi) / 2;
        (AtNeutralAxis(w, As, c).phiPn > Nu ? lo : hi) = c;
    }
    return AtNeutralAxis(w, As, (lo + hi) / 2).phiMn;
}

// Smallest steel ratio between the minimum and the maximum at which every pair (Nu, |Mu|) holds.
double RequiredRatio(const HandWall& w, const std::vector<std::pair<double, double>>& pairs) {
    double required = w.minRatio;
    for (const auto& [Nu, Mu] : pairs) {
        if (MomentStrengthAt(w, w.minRatio * w.h, Nu) >= std::fabs(Mu)) { continue; }
        double lo = w.minRatio, hi = w.maxRatio;
        for (int i = 0; i < 200; ++i) {
            const double r = (lo + hi) / 2;
            (MomentStrengthAt(w, r * w.h, Nu) >= std::fabs(Mu) ? hi : lo) = r;
        }
        required = std::max(required, hi);
    }
    return required;
}

// --- the run ---------------------------------------------------------------------------------------

// Host units per internal unit, from 1 in = 25.4 mm, 1 lb = 4.448 N, 1 ksi = 6.8948 MPa.
struct HostUnits {
    const char* what;
    uint8_t units;
    double length;      // per in
    double stress;      // per psi
    double lineForce;   // per lb/in
    double lineMoment;  // per lb-in/in
    double plateArea;   // per in2/in
};

constexpr HostUnits kHostUnits[] = {
    {"US customary", 0, 1, 1.0 / 1000, 12.0 / 1000, 1.0 / 1000, 12},
    {"metric", 1, 25.4, 6.8948 / 1000, 4.448 / 25.4, 4.448 / 1000, 25400},
};

class PlateWorkedExample : public RunSession {};

TEST_F(PlateWorkedExample, CompressionAndBendingInBothDirectionsMatchTheHandDesign) {
    const HandWall w;
    // Every design pair of each direction; plus and minus Wood-Armer values alike.
    // x: combination 2 gives (-2500, 60000) and (-2500, 50000), combination 3 (-2000, 20000).
    // y: combination 2 gives (-1000, 3000) and (-1000, -2000 - 5000^2 / 55000), combination 3
    // (-8000, -40000).
    const double rx = RequiredRatio(w, {{-2500, 60000}, {-2500, 50000}, {-2000, 20000}});
    const double ry = RequiredRatio(w, {{-1000, 3000}, {-1000, -2000 - 25e6 / 55000}, {-8000, -40000}});
    // Hand values: about 2.879 % (tension-controlled, phi 0.9) and 1.196 % (transition, phi near
    // 0.686); the y steel is 1 % or more in two curtains, so it must be tied.
    ASSERT_NEAR(rx, 0.028791, 1e-6);
    ASSERT_NEAR(ry, 0.011956, 1e-6);

    for (const HostUnits& u : kHostUnits) {
        SCOPED_TRACE(u.what);
        ResetThreadState();
        SetUp();
        ASSERT_EQ(design->SetUnits(u.units), 0);
        ASSERT_EQ(design->SetNumberOfNodes(1), 0);
        ASSERT_EQ(design->SetNumberOfPlateElements(1), 0);
        auto f = [](double v) { return static_cast<float>(v); };
        ASSERT_EQ(design->SetPlateElementProperties(1, f(w.h * u.length), f(w.fc * u.stress), f(w.fy * u.stress),
                                                    f(w.Es * u.stress), 0.25f, 4, 0.25f, 4, 2,
                                                    f(w.cover * u.length), f(w.cover * u.length)),
                  0);
        ASSERT_EQ(design->SetNumberOfLoadCombinations(3), 0);
        ASSERT_EQ(design->SetComboType(2, 1), 0);
        ASSERT_EQ(design->SetComboType(3, 1), 0);
        const double N = u.lineForce, M = u.lineMoment;
        provider->PlateForces[{1, 1}] = {f(-90000 * N), f(-90000 * N), 0, f(900000 * M), f(900000 * M), 0};
        provider->PlateForces[{1, 2}] = {f(-2500 * N), f(-1000 * N), 0, f(55000 * M), f(-2000 * M), f(5000 * M)};
        provider->PlateForces[{1, 3}] = {f(-2000 * N), f(-8000 * N), 0, f(20000 * M), f(-40000 * M), 0};

        ASSERT_EQ(design->RunDesign(), 0);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(Done(), 1);

        uint8_t curtains = 0, statusX = 99, statusY = 99;
        float areaX = 0, ratioX = 0, muX = 0, puX = 0, areaY = 0, ratioY = 0, muY = 0, puY = 0;
        int16_t comboX = 0, comboY = 0;
        ASSERT_EQ(design->Get_Envelope_PlateFlexureRFT(1, curtains, areaX, ratioX, comboX, muX, puX, statusX, areaY,
                                                       ratioY, comboY, muY, puY, statusY),
                  0);
        EXPECT_EQ(curtains, 2);

        // The reported ratio passed the check and lies within the bisection tolerance (0.00005)
        // above the smallest passing ratio; 2e-7 covers single-precision inputs and output.
        EXPECT_EQ(statusX, 0);
        EXPECT_GE(ratioX / 100.0, rx - 2e-7);
        EXPECT_LE(ratioX / 100.0, rx + 0.00005 + 2e-7);
        EXPECT_NEAR(areaX, ratioX / 100.0 * w.h * u.plateArea, 2e-6 * areaX);
        EXPECT_EQ(comboX, 2);
        EXPECT_NEAR(muX, 60000 * M, 1e-5 * 60000 * M);
        EXPECT_NEAR(puX, -2500 * N, 1e-5 * 2500 * N);

        EXPECT_EQ(statusY, 1);  // Pass_UseTies
        EXPECT_GE(ratioY / 100.0, ry - 2e-7);
        EXPECT_LE(ratioY / 100.0, ry + 0.00005 + 2e-7);
        EXPECT_NEAR(areaY, ratioY / 100.0 * w.h * u.plateArea, 2e-6 * areaY);
        EXPECT_EQ(comboY, 3);
        EXPECT_NEAR(muY, -40000 * M, 1e-5 * 40000 * M);
        EXPECT_NEAR(puY, -8000 * N, 1e-5 * 8000 * N);
        TearDown();
    }
}

}  // namespace
}  // namespace varnel::testing
