// What drawModel sends to OpenGL, captured with feedback mode on the null
// backend's offscreen Mesa context and compared with the model's tables.
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "model/model.h"

namespace {

struct FedVertex {
    float position[3];  // object coordinates
    float normal[3];
};

// One GL_3D_COLOR_TEXTURE vertex: window x, y, z, RGBA, texture s, t, r, q.
const int floatsPerVertex = 11;

class DrawModelFeedback : public OffscreenContext {
protected:
    // Runs draw in feedback mode and returns the fed-back polygons, or fails
    // the test on any other token. Under identity matrices and a 2 x 2
    // viewport the window coordinates are the object's plus 1 (depth
    // (z + 1) / 2); normal-map texture generation hands each vertex's normal
    // back as its texture coordinate.
    std::vector<std::vector<FedVertex>> capture(const std::function<void()>& draw) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 2, 2);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, texture());
        glEnable(GL_TEXTURE_2D);
        for (GLenum coordinate : {GL_S, GL_T, GL_R}) {
            glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        }
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);

        std::vector<GLfloat> buffer(60000);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const int used = glRenderMode(GL_RENDER);
        EXPECT_GE(used, 0) << "feedback buffer overflowed";

        std::vector<std::vector<FedVertex>> polygons;
        for (int i = 0; i < used;) {
            if (buffer[i] != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << buffer[i] << " at " << i;
                break;
            }
            const int corners = static_cast<int>(buffer[i + 1]);
            const GLfloat* v = &buffer[i + 2];
            std::vector<FedVertex> polygon;
            for (int k = 0; k < corners; ++k, v += floatsPerVertex) {
                polygon.push_back({{v[0] - 1.0f, v[1] - 1.0f, 2.0f * v[2] - 1.0f}, {v[7], v[8], v[9]}});
            }
            polygons.push_back(polygon);
            i += 2 + corners * floatsPerVertex;
        }
        return polygons;
    }

    void TearDown() override {
        if (textureName) glDeleteTextures(1, &textureName);
        OffscreenContext::TearDown();
    }

    // Texture coordinates reach feedback only while a texture is enabled.
    GLuint texture() {
        if (!textureName) {
            const GLubyte white[4] = {255, 255, 255, 255};
            glGenTextures(1, &textureName);
            glBindTexture(GL_TEXTURE_2D, textureName);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        return textureName;
    }

    // Mesa hands a window drawable's y back some units in the last place off
    // (a framebuffer object's came back exact); a wrong corner is off by far more.
    static void expectVertex(const FedVertex& fed, const Vector3& position, const Vector3& normal) {
        const float expectedPosition[3] = {position.x, position.y, position.z};
        const float expectedNormal[3] = {normal.x, normal.y, normal.z};
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(fed.position[a], expectedPosition[a], 1e-5) << "axis " << a;
            EXPECT_NEAR(fed.normal[a], expectedNormal[a], 1e-6) << "axis " << a;
        }
    }

    GLuint textureName = 0;
};

// Mesa feeds back the zero-area triangles as well while culling is off, so
// every one of the 1344 triangles comes back, corners in order.
TEST_F(DrawModelFeedback, SendsEveryTriangleWithItsPositionsAndNormals) {
    const std::vector<std::vector<FedVertex>> polygons = capture(drawModel);
    ASSERT_EQ(polygons.size(), static_cast<size_t>(builtinModel.triangleCount));
    for (int i = 0; i < builtinModel.triangleCount; ++i) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        const ModelTriangle& t = builtinModel.triangles[i];
        ASSERT_EQ(polygons[i].size(), 3u);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("corner " + std::to_string(k));
            expectVertex(polygons[i][k], builtinModel.vertices[t.vertexIndex[k]], builtinModel.normals[t.normalIndex[k]]);
        }
    }
}

// A small model whose corners have normals of their own and whose indices are
// not the built-in 3i + k: each corner's own normal and position are sent,
// through its indices, and nothing is read from the texture fields.
const Vector3 testVertices[] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {-0.5f, -0.25f, 0.125f}};
const Vector3 testNormals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -0.6f, 0.8f}};
const ModelTriangle testTriangles[] = {
    {{3, 1, 0}, {2, 0, 1}, {7, 8, 9}},
    {{2, 0, 3}, {3, 1, 3}, {-1, -1, -1}},
};

ModelData testModel(std::int32_t triangleCount) {
    return {"test", testTriangles, triangleCount, testVertices, 4, testNormals, 4, nullptr, 0};
}

TEST_F(DrawModelFeedback, SendsEachCornerThroughItsOwnIndices) {
    const ModelData model = testModel(2);
    const std::vector<std::vector<FedVertex>> polygons = capture([&] { drawModelData(model); });
    ASSERT_EQ(polygons.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(polygons[i].size(), 3u);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("triangle " + std::to_string(i) + " corner " + std::to_string(k));
            expectVertex(polygons[i][k], testVertices[testTriangles[i].vertexIndex[k]],
                         testNormals[testTriangles[i].normalIndex[k]]);
        }
    }
}

// The count alone bounds the loop, compared as a signed number; with none to
// draw the pair is still sent empty. The triangles past the count are never
// touched: with no triangles the pointer is null.
TEST_F(DrawModelFeedback, DrawsExactlyTriangleCountTriangles) {
    const struct {
        std::int32_t triangleCount;
        size_t fedBack;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("triangleCount " + std::to_string(c.triangleCount));
        ModelData model = testModel(c.triangleCount);
        if (c.triangleCount <= 0) model.triangles = nullptr;
        glLineWidth(1.0f);
        EXPECT_EQ(capture([&] { drawModelData(model); }).size(), c.fedBack);
        GLfloat lineWidth = 0;
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        EXPECT_EQ(lineWidth, 2.5f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Drawing for real: the begin/end pair is closed (no GL error), the line width
// is left at 2.5, and no texture coordinate is sent.
TEST_F(DrawModelFeedback, LeavesLineWidthSetAndTextureCoordinateUntouched) {
    glLineWidth(1.0f);
    glTexCoord4f(0.25f, 0.5f, 0.75f, 1.0f);
    drawModel();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 2.5f);
    GLfloat texCoord[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    EXPECT_EQ(texCoord[0], 0.25f);
    EXPECT_EQ(texCoord[1], 0.5f);
    EXPECT_EQ(texCoord[2], 0.75f);
    EXPECT_EQ(texCoord[3], 1.0f);
}

}  // namespace
