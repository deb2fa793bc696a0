#pragma once
// A linked GPU program from GLSL ES 3.00 vertex and fragment sources. The header stays free of
// GL types so code outside this folder may hold one; ids are the GL names as plain integers.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::gl {

// `source` with `lines` (#define lines, each ending in a newline) put after its version line,
// for the variants of one program.
std::string WithDefines(std::string_view source, std::string_view lines);

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;
    GlShader(GlShader&& other) noexcept;
    GlShader& operator=(GlShader&& other) noexcept;

    // Compiles and links; on failure returns false, keeps no program, and Error() names the
    // stage (`name` + vertex/fragment/link) with the driver's log.
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    const std::string& Error() const { return m_error; }
    bool IsValid() const { return m_program != 0; }
    uint32_t Id() const { return m_program; }

    void Use() const;
    // -1 when the program has no such active uniform (setting -1 is a no-op in GL).
    int Uniform(const char* name);
    void Set(const char* name, int value);
    void Set(const char* name, float value);
    void Set(const char* name, const glm::vec2& value);
    void Set(const char* name, const glm::vec3& value);
    void Set(const char* name, const glm::vec4& value);
    void Set(const char* name, const glm::mat4& value);

    // Desktop GL core contexts do not take "#version 300 es"; the window tells us which
    // dialect the context speaks, and sources are rewritten on the way in.
    static void SetDesktopDialect(bool desktop) { s_desktop = desktop; }
    static bool DesktopDialect() { return s_desktop; }
    static std::string Translate(std::string_view source);

private:
    void Release();

    uint32_t m_program = 0;
    std::string m_error;
    std::unordered_map<std::string, int> m_uniforms;
    static inline bool s_desktop = false;
};

}  // namespace engine::gl
