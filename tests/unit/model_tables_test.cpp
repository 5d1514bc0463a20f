// The built-in model's tables checked against the geometry of the compound:
// the two solids' corners, their faces and normals, the rings at 0.875 and the
// record layout, all computed here from the mathematics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/model.h"

namespace {

struct Point {
    double x;
    double y;
    double z;
};

Point toPoint(const Vector3& v) { return {v.x, v.y, v.z}; }
Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point subtract(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point scale(Point a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Point a) { return std::sqrt(dot(a, a)); }
Point normalized(Point a) { return scale(a, 1.0 / length(a)); }
double maxDifference(Point a, Point b) {
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

const double phi = (1.0 + std::sqrt(5.0)) / 2.0;

// A stored coordinate is the exact value rounded to six decimals, then to the
// nearest float: at most 5e-7 plus half a float step away.
const double positionTolerance = 5.5e-7;
// Normal entries may differ from the exact unit vector by 0.00002 per component.
const double normalTolerance = 2e-5;

// Every sign combination of each base vector, each listed once.
std::vector<Point> signCombinations(const std::vector<Point>& bases) {
    std::vector<Point> result;
    for (Point b : bases) {
        for (double sx : {1.0, -1.0}) {
            for (double sy : {1.0, -1.0}) {
                for (double sz : {1.0, -1.0}) {
                    Point p = {sx * b.x, sy * b.y, sz * b.z};
                    bool known = false;
                    for (Point q : result) known = known || maxDifference(p, q) == 0.0;
                    if (!known) result.push_back(p);
                }
            }
        }
    }
    return result;
}

std::vector<Point> normalizedAll(std::vector<Point> points) {
    for (Point& p : points) p = normalized(p);
    return points;
}

std::vector<Point> cuboctahedronCorners() {
    const double h = std::sqrt(0.5);
    return signCombinations({{h, h, 0}, {h, 0, h}, {0, h, h}});
}

std::vector<Point> icosidodecahedronCorners() {
    return signCombinations({{1, 0, 0},
                             {0, 1, 0},
                             {0, 0, 1},
                             {phi / 2, 0.5, 1 / (2 * phi)},
                             {1 / (2 * phi), phi / 2, 0.5},
                             {0.5, 1 / (2 * phi), phi / 2}});
}

std::vector<Point> cubeDiagonals() { return normalizedAll(signCombinations({{1, 1, 1}})); }

std::vector<Point> pentagonNormals() { return normalizedAll(signCombinations({{phi, 0, 1}, {1, phi, 0}, {0, 1, phi}})); }

std::vector<Point> icosidodecahedronTriangleNormals() {
    std::vector<Point> normals = cubeDiagonals();
    for (Point p : normalizedAll(signCombinations({{phi, 1 / phi, 0}, {0, phi, 1 / phi}, {1 / phi, 0, phi}}))) {
        normals.push_back(p);
    }
    return normals;
}

// The 38 face directions: axes, cube diagonals, pentagons and the further
// icosidodecahedron triangle directions.
std::vector<Point> allFaceDirections() {
    std::vector<Point> all = signCombinations({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    for (Point p : icosidodecahedronTriangleNormals()) all.push_back(p);
    for (Point p : pentagonNormals()) all.push_back(p);
    return all;
}

// Index of the point of the list within the tolerance, or -1.
int findPoint(const std::vector<Point>& list, Point p, double tolerance) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (maxDifference(list[i], p) <= tolerance) return static_cast<int>(i);
    }
    return -1;
}

Point position(int triangle, int corner) {
    return toPoint(builtinModel.vertices[builtinModel.triangles[triangle].vertexIndex[corner]]);
}

Point normalOf(int triangle) { return toPoint(builtinModel.normals[builtinModel.triangles[triangle].normalIndex[0]]); }

bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

const Vector3& storedPosition(int triangle, int corner) {
    return builtinModel.vertices[builtinModel.triangles[triangle].vertexIndex[corner]];
}

// ---- The four groups of faces ----

struct FaceGroup {
    const char* name;
    int firstTriangle;
    int faceCount;
    int cornerCount;
    double edgeLength;
    std::vector<Point> corners;  // of its solid
    std::vector<Point> normals;  // outward, one face each
};

std::vector<FaceGroup> faceGroups() {
    std::vector<Point> squares = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    return {
        {"squares", 0, 6, 4, 1.0, cuboctahedronCorners(), squares},
        {"cuboctahedron triangles", 192, 8, 3, 1.0, cuboctahedronCorners(), cubeDiagonals()},
        {"pentagons", 384, 12, 5, 1 / phi, icosidodecahedronCorners(), pentagonNormals()},
        {"icosidodecahedron triangles", 864, 20, 3, 1 / phi, icosidodecahedronCorners(),
         icosidodecahedronTriangleNormals()},
    };
}

// One face read back from its triangles: with the ring split along O_k ->
// I_(k+1), the first copies of edge k are (I_(k+1), O_k, O_(k+1)) and
// (I_(k+1), I_k, O_k).
struct RingFace {
    std::vector<Point> outer;  // O_0 .. O_(m-1)
    std::vector<Point> inner;  // I_0 .. I_(m-1)
    Point frontNormal;         // normal entry of the first copies
};

RingFace readFace(int firstTriangle, int m) {
    RingFace face;
    face.outer.resize(m);
    face.inner.resize(m);
    for (int k = 0; k < m; ++k) {
        int edge = firstTriangle + 8 * k;
        face.outer[k] = position(edge, 1);
        face.inner[(k + 1) % m] = position(edge, 0);
    }
    face.frontNormal = normalOf(firstTriangle);
    return face;
}

bool hasInwardFront(Point outward) {
    const std::vector<Point> inward = {{-1, 0, 0},
                                       {0, -1, 0},
                                       normalized({1, 1, 1}),
                                       normalized({1, 1, -1}),
                                       normalized({1, -1, -1}),
                                       normalized({-1, -1, 1}),
                                       normalized({-1, -1, -1})};
    return findPoint(inward, outward, 1e-9) >= 0;
}

// ---- Record and index layout ----

TEST(ModelRecord, HoldsTheCountsAndCarriedFields) {
    EXPECT_STREQ(builtinModel.name, "000");
    EXPECT_EQ(builtinModel.triangleCount, 1344);
    EXPECT_EQ(builtinModel.vertexCount, 4032);
    EXPECT_EQ(builtinModel.normalCount, 63);
    EXPECT_EQ(builtinModel.texCoords, nullptr);
    EXPECT_EQ(builtinModel.texCoordCount, 0);
    ASSERT_NE(builtinModel.triangles, nullptr);
    ASSERT_NE(builtinModel.vertices, nullptr);
    ASSERT_NE(builtinModel.normals, nullptr);
}

TEST(ModelRecord, EveryTriangleOwnsThreePositionsAndOneNormal) {
    for (int i = 0; i < builtinModel.triangleCount; ++i) {
        const ModelTriangle& t = builtinModel.triangles[i];
        SCOPED_TRACE("triangle " + std::to_string(i));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.vertexIndex[k], 3 * i + k);
            EXPECT_EQ(t.texCoordIndex[k], -1);
            EXPECT_GE(t.normalIndex[k], 0);
            EXPECT_LT(t.normalIndex[k], builtinModel.normalCount);
        }
        EXPECT_EQ(t.normalIndex[1], t.normalIndex[0]);
        EXPECT_EQ(t.normalIndex[2], t.normalIndex[0]);
    }
}

// (p, q, r) with n; (p, r, p) with entry 1; (r, q, p) with -n; (p, r, p) again.
TEST(ModelRecord, TrianglesComeInGroupsOfFour) {
    for (int g = 0; g < builtinModel.triangleCount; g += 4) {
        SCOPED_TRACE("group at triangle " + std::to_string(g));
        const Vector3& p = storedPosition(g, 0);
        const Vector3& q = storedPosition(g, 1);
        const Vector3& r = storedPosition(g, 2);
        const Vector3* expected[4][3] = {{&p, &q, &r}, {&p, &r, &p}, {&r, &q, &p}, {&p, &r, &p}};
        for (int t = 0; t < 4; ++t) {
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(storedPosition(g + t, k), *expected[t][k])) << t << k;
        }
        EXPECT_NE(builtinModel.triangles[g].normalIndex[0], 1);
        EXPECT_EQ(builtinModel.triangles[g + 1].normalIndex[0], 1);
        EXPECT_EQ(builtinModel.triangles[g + 3].normalIndex[0], 1);
        EXPECT_LE(maxDifference(normalOf(g + 2), scale(normalOf(g), -1.0)), 2 * normalTolerance);
    }
}

// Both copies: counter-clockwise about their own normal, which is the normal
// of the stored triangle (rounding tilts the thin ring triangles by a few
// 1e-5); nothing of zero area carries a non-zero normal.
TEST(ModelRecord, RingTrianglesRunCounterClockwiseAboutTheirNormal) {
    int ringTriangles = 0;
    for (int i = 0; i < builtinModel.triangleCount; ++i) {
        Point p = position(i, 0);
        Point areaNormal = cross(subtract(position(i, 1), p), subtract(position(i, 2), p));
        if (length(areaNormal) == 0.0) {
            EXPECT_EQ(builtinModel.triangles[i].normalIndex[0], 1) << "triangle " << i;
            continue;
        }
        ++ringTriangles;
        EXPECT_GT(dot(areaNormal, normalOf(i)), 0.0) << "triangle " << i;
        EXPECT_LE(maxDifference(normalized(areaNormal), normalOf(i)), 1e-4) << "triangle " << i;
    }
    EXPECT_EQ(ringTriangles, 672);
}

// ---- Positions ----

TEST(ModelPositions, Are210SixDecimalPointsWith42OnTheUnitSphere) {
    std::set<std::tuple<float, float, float>> distinct;
    for (int i = 0; i < builtinModel.vertexCount; ++i) {
        const Vector3& v = builtinModel.vertices[i];
        distinct.insert({v.x, v.y, v.z});
    }
    EXPECT_EQ(distinct.size(), 210u);

    std::vector<Point> solidCorners = cuboctahedronCorners();
    for (Point p : icosidodecahedronCorners()) solidCorners.push_back(p);
    ASSERT_EQ(solidCorners.size(), 42u);
    std::vector<int> found(solidCorners.size(), 0);
    int onSphere = 0;
    for (const auto& [x, y, z] : distinct) {
        Point p = {x, y, z};
        for (float c : {x, y, z}) {
            EXPECT_EQ(c, static_cast<float>(std::round(c * 1e6) / 1e6)) << "not six decimals: " << c;
        }
        if (std::fabs(length(p) - 1.0) <= 1.5e-6) {
            ++onSphere;
            int corner = findPoint(solidCorners, p, positionTolerance);
            ASSERT_GE(corner, 0) << x << " " << y << " " << z;
            ++found[corner];
        } else {
            EXPECT_LT(length(p), 0.99) << x << " " << y << " " << z;
        }
    }
    EXPECT_EQ(onSphere, 42);
    for (int count : found) EXPECT_EQ(count, 1);
}

TEST(ModelPositions, BoundingBoxIsExactlyTheUnitCube) {
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    for (int i = 0; i < builtinModel.vertexCount; ++i) {
        const Vector3& v = builtinModel.vertices[i];
        const float c[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(low[a], -1.0f) << "axis " << a;
        EXPECT_EQ(high[a], 1.0f) << "axis " << a;
    }
}

// ---- Faces, group by group ----

// The ring of every face, the groups in the ranges 0-191, 192-383, 384-863
// and 864-1343: the diagonal split holds together around the face,
// the outer polygon is a face of its solid with the solid's edge length, the
// inner corners are at M + 0.875 (O - M), and the first copies face outwards
// except on the seven cuboctahedron faces.
TEST(ModelFaces, EveryFaceIsARingOfItsSolid) {
    int inwardFronts = 0;
    int groupStart = 0;
    for (const FaceGroup& group : faceGroups()) {
        SCOPED_TRACE(group.name);
        const int m = group.cornerCount;
        ASSERT_EQ(group.firstTriangle, groupStart);
        groupStart += group.faceCount * 8 * m;
        std::vector<int> facesPerNormal(group.normals.size(), 0);
        for (int f = 0; f < group.faceCount; ++f) {
            const int first = group.firstTriangle + 8 * m * f;
            SCOPED_TRACE("face at triangle " + std::to_string(first));
            RingFace face = readFace(first, m);

            // Second ring triangle of each edge: (I_(k+1), I_k, O_k).
            for (int k = 0; k < m; ++k) {
                int second = first + 8 * k + 4;
                EXPECT_TRUE(sameBits(storedPosition(second, 0), storedPosition(first + 8 * k, 0)));
                EXPECT_EQ(maxDifference(position(second, 1), face.inner[k]), 0.0) << "edge " << k;
                EXPECT_EQ(maxDifference(position(second, 2), face.outer[k]), 0.0) << "edge " << k;
                EXPECT_EQ(maxDifference(position(first + 8 * k, 2), face.outer[(k + 1) % m]), 0.0) << "edge " << k;
            }

            std::vector<Point> exact;
            for (Point o : face.outer) {
                int corner = findPoint(group.corners, o, positionTolerance);
                ASSERT_GE(corner, 0);
                exact.push_back(group.corners[corner]);
            }
            Point centre = {0, 0, 0};
            for (Point e : exact) centre = add(centre, scale(e, 1.0 / m));
            for (int k = 0; k < m; ++k) {
                EXPECT_NEAR(length(subtract(exact[(k + 1) % m], exact[k])), group.edgeLength, 1e-9) << "edge " << k;
                Point inner = add(centre, scale(subtract(exact[k], centre), 0.875));
                EXPECT_LE(maxDifference(face.inner[k], inner), positionTolerance) << "inner corner " << k;
            }

            Point outward = normalized(centre);
            int direction = findPoint(group.normals, outward, 1e-9);
            ASSERT_GE(direction, 0);
            ++facesPerNormal[direction];
            if (group.firstTriangle == 0) {
                EXPECT_EQ(direction, f) << "square order +z, +x, -y, -z, -x, +y";
            }

            bool inward = hasInwardFront(outward) && group.firstTriangle < 384;
            Point front = inward ? scale(outward, -1.0) : outward;
            inwardFronts += inward;
            for (int t = first; t < first + 8 * m; t += 4) {
                EXPECT_LE(maxDifference(normalOf(t), front), normalTolerance) << "triangle " << t;
                EXPECT_LE(maxDifference(normalOf(t + 2), scale(front, -1.0)), normalTolerance) << "triangle " << t + 2;
            }
        }
        for (int count : facesPerNormal) EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(groupStart, builtinModel.triangleCount);
    EXPECT_EQ(inwardFronts, 7);
}

// ---- Normal table ----

TEST(ModelNormals, AreNumberedInOrderOfFirstUse) {
    int nextNew = 0;
    for (int i = 0; i < builtinModel.triangleCount; ++i) {
        int index = builtinModel.triangles[i].normalIndex[0];
        ASSERT_LE(index, nextNew) << "triangle " << i;
        if (index == nextNew) ++nextNew;
    }
    EXPECT_EQ(nextNew, builtinModel.normalCount);
}

// Entry 1 is zero; every other entry is a face direction to 0.00002, given to
// six decimals; axes and diagonals have one entry, the 24 others two.
TEST(ModelNormals, AreTheFaceDirectionsToSixDecimals) {
    const Vector3& zero = builtinModel.normals[1];
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    const std::vector<Point> directions = allFaceDirections();
    ASSERT_EQ(directions.size(), 38u);
    std::vector<int> entries(directions.size(), 0);
    for (int i = 0; i < builtinModel.normalCount; ++i) {
        if (i == 1) continue;
        SCOPED_TRACE("entry " + std::to_string(i));
        Point n = toPoint(builtinModel.normals[i]);
        int direction = findPoint(directions, n, normalTolerance);
        ASSERT_GE(direction, 0) << n.x << " " << n.y << " " << n.z;
        ++entries[direction];
        for (double c : {n.x, n.y, n.z}) {
            EXPECT_NEAR(c, std::round(c * 1e6) / 1e6, 3e-8);
        }
    }
    for (size_t d = 0; d < directions.size(); ++d) {
        Point n = directions[d];
        bool diagonal = std::fabs(std::fabs(n.x) - std::fabs(n.y)) < 1e-9 &&
                        std::fabs(std::fabs(n.y) - std::fabs(n.z)) < 1e-9;
        bool axis = std::fabs(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z) - 1.0) < 1e-9;
        bool axisOrDiagonal = axis || diagonal;
        EXPECT_EQ(entries[d], axisOrDiagonal ? 1 : 2) << n.x << " " << n.y << " " << n.z;
    }
    EXPECT_LE(maxDifference(toPoint(builtinModel.normals[0]), {0, 0, 1}), 0.0);
}

}  // namespace
