// The GL layer against a real (software) context: shaders report the driver's log, a drawn
// quad lands where its coordinates say, textures sample what was uploaded, instancing draws
// every instance. Skips only where no display or context can be had.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/render/gl/GlBuffer.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlTexture.h"
#include "platform/window/Window.h"
#include "support/GlTestContext.h"

namespace {

using namespace engine;

class GlCore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::OpenGlTestContext(m_window, m_target, W, H, why)) GTEST_SKIP() << why;
    }
    void TearDown() override { gl::SetScreenTarget(nullptr); }

    // RGBA of the pixel at (x, y) counted from the top left.
    std::array<int, 4> Pixel(const std::vector<uint8_t>& p, int x, int y) const {
        // Four bytes per pixel, rows from the top: pixel (4, 28) starts at (28 * 32 + 4) * 4 =
        // 3600.
        size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }

    static constexpr int W = 32, H = 32;
    // Declared before m_target so that it is destroyed after it: the target's GL objects are
    // released while the context still exists.
    std::unique_ptr<Window> m_window;
    gl::GlRenderTarget m_target;
};

// Texture coordinates come from the position before the offset is added, so -1..1 maps to 0..1 and
// a moved instance still samples the same part of the texture. The attribute locations 0 and 1
// must match the layouts the tests give their meshes.
const char* VS = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aOffset;
out vec2 vUv;
void main() { vUv = aPosition.xy * 0.5 + 0.5; gl_Position = vec4(aPosition.xy + aOffset, 0.0, 1.0); }
)";
const char* FS = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUseTexture;
out vec4 fragColor;
void main() { fragColor = uUseTexture == 1 ? texture(uTexture, vUv) : uColor; }
)";

TEST_F(GlCore, ShaderErrorsNameTheStageAndCarryTheDriversLog) {
    gl::GlShader shader;
    EXPECT_FALSE(shader.Build("broken", VS,
                              "#version 300 es\nprecision mediump float;\nvoid main() { undefined_thing = 1.0; }\n"));
    EXPECT_FALSE(shader.IsValid());
    EXPECT_NE(shader.Error().find("broken: fragment shader does not compile"), std::string::npos) << shader.Error();
    EXPECT_NE(shader.Error().find("undefined_thing"), std::string::npos)
        << "the driver's log names the fault: " << shader.Error();
    EXPECT_FALSE(shader.Build("broken", "#version 300 es\nvoid main() { gl_Position = nope; }\n", FS));
    EXPECT_NE(shader.Error().find("vertex shader"), std::string::npos);
    ASSERT_TRUE(shader.Build("good", VS, FS)) << shader.Error();
    EXPECT_GE(shader.Uniform("uColor"), 0);
    EXPECT_EQ(shader.Uniform("uNoSuchThing"), -1);
}

TEST_F(GlCore, InstancedQuadsLandWhereTheirOffsetsSayAndReadBackTopDown) {
    gl::GlShader shader;
    ASSERT_TRUE(shader.Build("flat", VS, FS)) << shader.Error();
    // A quad over the lower-left quarter of clip space, drawn twice: once in place and once
    // moved right. The upper half must stay clear.
    const float quad[] = {-1, -1, 0, 0, -1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, -1, 0, 0};
    // Location 0 with three floats feeds aPosition; location 1 with two floats feeds aOffset,
    // which advances per instance rather than per vertex.
    const gl::VertexAttribute position[] = {{0, 3, 0}};
    const gl::VertexAttribute offset[] = {{1, 2, 0}};
    gl::GlMesh mesh;
    mesh.Create(3, position);
    mesh.SetVertices(quad);
    mesh.SetInstanceLayout(2, offset);
    // Two instances: the first stays at x from -1 to 0, pixel columns 0 to 15, and the second
    // moves to x from 0 to 1, columns 16 to 31.
    const float offsets[] = {0, 0, 1, 0};
    mesh.SetInstances(offsets);
    gl::Clear(0, 0, 1, 1);
    // No depth test or depth writes, so only position decides what reaches the target.
    gl::SetDepth(false, false);
    shader.Use();
    shader.Set("uUseTexture", 0);
    shader.Set("uColor", glm::vec4(1, 0, 0, 1));
    // Reset right before drawing, so the count covers this one call; two instances must still cost
    // a single draw.
    gl::ResetDrawCalls();
    mesh.Draw(gl::Primitive::Triangles, 2);
    EXPECT_EQ(gl::DrawCalls(), 1);
    auto pixels = gl::ReadPixelsTopDown(W, H);
    // Rows are counted from the top, so H - 4 lies in the lower half. A readback left in GL's
    // bottom-up order would swap these colours with the check on the upper half.
    EXPECT_EQ(Pixel(pixels, 4, H - 4), (std::array<int, 4>{255, 0, 0, 255})) << "lower left, first instance";
    EXPECT_EQ(Pixel(pixels, W - 4, H - 4), (std::array<int, 4>{255, 0, 0, 255})) << "lower right, second instance";
    EXPECT_EQ(Pixel(pixels, 4, 4), (std::array<int, 4>{0, 0, 255, 255})) << "upper half is the clear colour";
}

TEST_F(GlCore, TexturesSampleWhatWasUploadedAndUpdated) {
    gl::GlShader shader;
    ASSERT_TRUE(shader.Build("textured", VS, FS)) << shader.Error();
    // 2x2 texture: bottom row green, top row white; then the top-right texel becomes red.
    const uint8_t texels[] = {0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    gl::GlTexture texture;
    // Nearest filtering keeps each texel a flat block, so the exact colour comparisons below are
    // not disturbed by blending between texels.
    texture.Create(2, 2, gl::TextureFormat::RGBA8, texels, gl::TextureFilter::Nearest);
    const uint8_t red[] = {255, 0, 0, 255};
    // Row 0 is the bottom row of the texture, so (1, 1) is the top-right texel.
    texture.Update(1, 1, 1, 1, red);
    texture.Update(5, 5, 1, 1, red);  // outside: ignored, not a crash
    // Two triangles over the whole of clip space. Every pixel is covered, which is why this test
    // needs no clear.
    const float full[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    const gl::VertexAttribute position[] = {{0, 3, 0}};
    const gl::VertexAttribute offset[] = {{1, 2, 0}};
    gl::GlMesh mesh;
    mesh.Create(3, position);
    mesh.SetVertices(full);
    mesh.SetInstanceLayout(2, offset);
    // The vertex shader always reads aOffset, so even a single quad that stays in place needs one
    // instance with a zero offset.
    const float none[] = {0, 0};
    mesh.SetInstances(none);
    gl::SetDepth(false, false);
    shader.Use();
    shader.Set("uUseTexture", 1);
    // The sampler is given the texture unit number, which must be the one passed to Bind below.
    shader.Set("uTexture", 0);
    texture.Bind(0);
    mesh.Draw(gl::Primitive::Triangles, 1);
    auto pixels = gl::ReadPixelsTopDown(W, H);
    // Pixel centre (4.5, 28.5) from the top left samples at about u = 0.14, v = 0.11, inside the
    // bottom-left texel.
    EXPECT_EQ(Pixel(pixels, 4, H - 4), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(pixels, 4, 4), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(pixels, W - 4, 4), (std::array<int, 4>{255, 0, 0, 255}));

    gl::GlTexture glyphs;
    // GL assumes rows aligned to 4 bytes unless told otherwise. Three rows of 7 would then be read
    // as 8 + 8 + 7 = 23 bytes, past the end of this 21-byte buffer.
    std::vector<uint8_t> coverage(7 * 3, 128);  // odd widths need byte-aligned rows
    glyphs.Create(7, 3, gl::TextureFormat::R8, coverage.data());
    EXPECT_TRUE(glyphs.IsValid());
    EXPECT_EQ(glyphs.Width(), 7);
}

}  // namespace
