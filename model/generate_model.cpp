// Host tool run by the build: writes the built-in model's tables as C++ source.
//
// The model is the compound of a cuboctahedron and an icosidodecahedron, both
// centred on the origin with circumradius 1. Every face becomes a flat ring
// between its polygon and the polygon shrunk to 0.875 towards the face centre,
// and every ring triangle is stored once for each side.
//
// Usage: model_generator <output.cpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Point {
    double x;
    double y;
    double z;
};

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point subtract(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point scale(Point a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Point negate(Point a) { return {-a.x, -a.y, -a.z}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Point a) { return std::sqrt(dot(a, a)); }
Point normalized(Point a) { return scale(a, 1.0 / length(a)); }

// Stored values carry six decimals; -0 becomes 0 so equal values print alike.
double round6(double v) {
    double r = std::round(v * 1e6) / 1e6;
    return r == 0.0 ? 0.0 : r;
}
Point round6(Point a) { return {round6(a.x), round6(a.y), round6(a.z)}; }

bool sameValue(Point a, Point b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// ---- The two solids ----

// All permutations of (+-h, +-h, 0) with h = sqrt(2)/2: edge length 1.
std::vector<Point> cuboctahedronCorners() {
    const double h = std::sqrt(2.0) / 2.0;
    std::vector<Point> corners;
    for (double s : {h, -h}) {
        for (double t : {h, -h}) {
            corners.push_back({s, t, 0.0});
            corners.push_back({s, 0.0, t});
            corners.push_back({0.0, s, t});
        }
    }
    return corners;
}

// The six axis points, and every sign combination of (phi/2, 1/2, 1/(2 phi))
// in its three cyclic orders: edge length 1/phi.
std::vector<Point> icosidodecahedronCorners() {
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const double a = phi / 2.0;
    const double b = 0.5;
    const double c = 1.0 / (2.0 * phi);
    std::vector<Point> corners = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (double sa : {1.0, -1.0}) {
        for (double sb : {1.0, -1.0}) {
            for (double sc : {1.0, -1.0}) {
                corners.push_back({sa * a, sb * b, sc * c});
                corners.push_back({sc * c, sa * a, sb * b});
                corners.push_back({sb * b, sc * c, sa * a});
            }
        }
    }
    return corners;
}

// ---- Faces ----

struct Face {
    std::vector<Point> corners;  // outer polygon, counter-clockwise about front
    Point outward;               // exact outward unit normal
    Point front;                 // the side the first copies face
};

struct FoundFace {
    std::vector<int> cornerIndices;  // in the solid's order
    Point outward;                   // unit normal pointing away from the centre
};

// The faces of a convex solid: planes through three corners with no corner
// outside. Each face is listed once, in the order found.
std::vector<FoundFace> findFaces(const std::vector<Point>& corners) {
    const double tolerance = 1e-9;
    const int n = static_cast<int>(corners.size());
    std::vector<FoundFace> faces;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                Point normal = cross(subtract(corners[j], corners[i]), subtract(corners[k], corners[i]));
                if (length(normal) < tolerance) continue;
                normal = normalized(normal);
                if (dot(normal, corners[i]) < 0.0) normal = negate(normal);
                FoundFace face = {{}, normal};
                int outside = 0;
                for (int p = 0; p < n; ++p) {
                    double height = dot(normal, subtract(corners[p], corners[i]));
                    if (height > tolerance) outside = 1;
                    if (std::fabs(height) <= tolerance) face.cornerIndices.push_back(p);
                }
                if (outside) continue;
                int known = 0;
                for (const FoundFace& f : faces) {
                    if (f.cornerIndices == face.cornerIndices) known = 1;
                }
                if (!known) faces.push_back(face);
            }
        }
    }
    return faces;
}

Point centreOf(const std::vector<Point>& corners) {
    Point sum = {0, 0, 0};
    for (Point c : corners) sum = add(sum, c);
    return scale(sum, 1.0 / static_cast<double>(corners.size()));
}

// Orders the corners counter-clockwise as seen from the tip of front, starting
// with the corner that comes first in the solid's list.
Face makeFace(const std::vector<Point>& solid, const FoundFace& found, Point front) {
    std::vector<Point> corners;
    for (int index : found.cornerIndices) corners.push_back(solid[index]);
    Point centre = centreOf(corners);
    Point u = normalized(subtract(corners[0], centre));
    Point v = cross(front, u);
    auto angleOf = [&](Point p) {
        double angle = std::atan2(dot(subtract(p, centre), v), dot(subtract(p, centre), u));
        return angle < -1e-9 ? angle + 2.0 * std::acos(-1.0) : angle;
    };
    std::sort(corners.begin(), corners.end(), [&](Point a, Point b) { return angleOf(a) < angleOf(b); });
    return {corners, found.outward, front};
}

int signOf(double v) { return v > 1e-9 ? 1 : (v < -1e-9 ? -1 : 0); }

int hasSigns(Point normal, const int signs[3]) {
    return signOf(normal.x) == signs[0] && signOf(normal.y) == signs[1] && signOf(normal.z) == signs[2];
}

// The cuboctahedron faces whose first copies face inwards, by the signs of
// their outward normals: the squares -x and -y, and five of the triangles.
const int inwardFronts[7][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, 1}, {-1, -1, -1}};

Point frontOf(Point outward, int cuboctahedron) {
    if (cuboctahedron) {
        for (const int* signs : inwardFronts) {
            if (hasSigns(outward, signs)) return negate(outward);
        }
    }
    return outward;
}

// Drawing order: the six squares by outward normal +z, +x, -y, -z, -x, +y;
// the cuboctahedron's triangles; the pentagons; the icosidodecahedron's
// triangles. Within the last three groups faces keep the order found.
std::vector<Face> facesInDrawingOrder() {
    const std::vector<Point> cuboctahedron = cuboctahedronCorners();
    const std::vector<Point> icosidodecahedron = icosidodecahedronCorners();
    const std::vector<FoundFace> cuboctahedronFaces = findFaces(cuboctahedron);
    const std::vector<FoundFace> icosidodecahedronFaces = findFaces(icosidodecahedron);

    std::vector<Face> faces;
    const int squareOrder[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    for (const int* signs : squareOrder) {
        for (const FoundFace& f : cuboctahedronFaces) {
            if (f.cornerIndices.size() == 4 && hasSigns(f.outward, signs)) {
                faces.push_back(makeFace(cuboctahedron, f, frontOf(f.outward, 1)));
            }
        }
    }
    for (const FoundFace& f : cuboctahedronFaces) {
        if (f.cornerIndices.size() == 3) faces.push_back(makeFace(cuboctahedron, f, frontOf(f.outward, 1)));
    }
    for (const FoundFace& f : icosidodecahedronFaces) {
        if (f.cornerIndices.size() == 5) faces.push_back(makeFace(icosidodecahedron, f, f.outward));
    }
    for (const FoundFace& f : icosidodecahedronFaces) {
        if (f.cornerIndices.size() == 3) faces.push_back(makeFace(icosidodecahedron, f, f.outward));
    }
    return faces;
}

// ---- Tables ----

struct Triangle {
    int vertexIndex[3];
    int normalIndex;
};

struct Tables {
    std::vector<Point> vertices;
    std::vector<Point> normals;
    std::vector<Triangle> triangles;
};

// Normal entries are numbered in order of first use; equal six-decimal values
// share one entry.
int normalEntry(Tables& tables, Point normal) {
    for (size_t i = 0; i < tables.normals.size(); ++i) {
        if (sameValue(tables.normals[i], normal)) return static_cast<int>(i);
    }
    tables.normals.push_back(normal);
    return static_cast<int>(tables.normals.size()) - 1;
}

void addTriangle(Tables& tables, Point p, Point q, Point r, Point normal) {
    int first = static_cast<int>(tables.vertices.size());
    tables.vertices.push_back(p);
    tables.vertices.push_back(q);
    tables.vertices.push_back(r);
    tables.triangles.push_back({{first, first + 1, first + 2}, normalEntry(tables, normal)});
}

// One ring triangle (p, q, r), counter-clockwise about normal: itself, the
// zero-area (p, r, p), the reversed copy, and the zero-area triangle again.
void addGroupOfFour(Tables& tables, Point p, Point q, Point r, Point normal, Point reversedNormal) {
    const Point zero = {0, 0, 0};
    addTriangle(tables, p, q, r, normal);
    addTriangle(tables, p, r, p, zero);
    addTriangle(tables, r, q, p, reversedNormal);
    addTriangle(tables, p, r, p, zero);
}

// Normal rule. The first copies of a face carry its front normal as measured
// on the stored positions: the normalised cross product of the face's first
// ring triangle (I1, O0, O1), rounded to six decimals. The reversed copies
// carry the exact opposite direction, rounded to six decimals. The squares
// and the faces about a cube diagonal lie exactly in one plane after
// rounding, so for the 6 axis and 8 diagonal directions both agree and give
// one entry each; each of the other 24 directions gets two entries, from the
// face that fronts it and from the opposite face's reversed copies, at most
// 0.00002 apart per component. With the zero normal of the zero-area
// triangles that makes 63 entries.
void addFace(Tables& tables, const Face& face) {
    const size_t m = face.corners.size();
    const Point centre = centreOf(face.corners);
    std::vector<Point> outer;
    std::vector<Point> inner;
    for (Point corner : face.corners) {
        outer.push_back(round6(corner));
        inner.push_back(round6(add(centre, scale(subtract(corner, centre), 0.875))));
    }
    const Point measured =
        round6(normalized(cross(subtract(outer[0], inner[1]), subtract(outer[1], inner[1]))));
    const Point opposite = round6(negate(face.front));
    // The trapezoid on edge O_k -> O_(k+1), split along O_k -> I_(k+1).
    for (size_t k = 0; k < m; ++k) {
        const size_t next = (k + 1) % m;
        addGroupOfFour(tables, inner[next], outer[k], outer[next], measured, opposite);
        addGroupOfFour(tables, inner[next], inner[k], outer[k], measured, opposite);
    }
}

Tables buildTables() {
    Tables tables;
    for (const Face& face : facesInDrawingOrder()) addFace(tables, face);
    return tables;
}

// ---- Output ----

void printPoint(FILE* out, Point p) { std::fprintf(out, "    {%.6ff, %.6ff, %.6ff},\n", p.x, p.y, p.z); }

int writeSource(const Tables& tables, const char* path) {
    FILE* out = std::fopen(path, "w");
    if (!out) return 0;
    std::fprintf(out,
                 "// Generated by model_generator: the built-in compound's ring tables.\n"
                 "#include <iterator>\n\n"
                 "#include \"model/model.h\"\n\n"
                 "namespace {\n\n"
                 "const Vector3 modelVertices[] = {\n");
    for (Point p : tables.vertices) printPoint(out, p);
    std::fprintf(out, "};\n\nconst Vector3 modelNormals[] = {\n");
    for (Point p : tables.normals) printPoint(out, p);
    std::fprintf(out, "};\n\nconst ModelTriangle modelTriangles[] = {\n");
    for (const Triangle& t : tables.triangles) {
        std::fprintf(out, "    {{%d, %d, %d}, {%d, %d, %d}, {-1, -1, -1}},\n", t.vertexIndex[0], t.vertexIndex[1],
                     t.vertexIndex[2], t.normalIndex, t.normalIndex, t.normalIndex);
    }
    std::fprintf(out,
                 "};\n\n"
                 "}  // namespace\n\n"
                 "const ModelData builtinModel = {\n"
                 "    \"000\",\n"
                 "    modelTriangles,\n"
                 "    static_cast<std::int32_t>(std::size(modelTriangles)),\n"
                 "    modelVertices,\n"
                 "    static_cast<std::int32_t>(std::size(modelVertices)),\n"
                 "    modelNormals,\n"
                 "    static_cast<std::int32_t>(std::size(modelNormals)),\n"
                 "    nullptr,\n"
                 "    0,\n"
                 "};\n");
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: model_generator <output.cpp>\n");
        return 2;
    }
    const Tables tables = buildTables();
    if (!writeSource(tables, argv[1])) {
        std::fprintf(stderr, "model_generator: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
