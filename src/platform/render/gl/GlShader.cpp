/*
 * Turns a vertex and a fragment source into a linked GL program and sets its uniforms by name.
 * Build adapts the version header, compiles both stages and links them; on failure it returns
 * false with the reason in m_error. Use must come before Set, because glUniform calls act on the
 * program in use, not on this object.
 */
#include "platform/render/gl/GlShader.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

namespace engine::gl {

namespace {

// The info log of a shader or a program, through the pair of calls that reads it.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing null, so the buffer is filled whole and the loop below trims
    // the null and trailing newlines.
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) getLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string ShaderLog(GLuint shader) {
    return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}
std::string ProgramLog(GLuint program) {
    return InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::string WithDefines(std::string_view source, std::string_view lines) {
    std::string text(source);
    // #version has to stay ahead of the defines, so `lines` goes in after the first newline, or at
    // the end when there is none. `lines` must end in a newline itself, or its last define runs
    // into the next source line.
    const size_t line = text.find('\n');
    text.insert(line == std::string::npos ? text.size() : line + 1, lines);
    return text;
}

std::string GlShader::Translate(std::string_view source) {
    std::string text(source);
    if (!s_desktop) return text;
    // Same language, other header: GLSL 3.30 core accepts ES 3.00 bodies once precision
    // qualifiers are harmless (they are ignored on desktop).
    const std::string_view es = "#version 300 es";
    auto at = text.find(es);
    // Only the header text changes and no line is added, so line numbers in compile errors still
    // match the source.
    if (at != std::string::npos) text.replace(at, es.size(), "#version 330 core");
    return text;
}

GlShader::~GlShader() {
    Release();
}

GlShader::GlShader(GlShader&& other) noexcept
    : m_program(other.m_program), m_error(std::move(other.m_error)), m_uniforms(std::move(other.m_uniforms)) {
    other.m_program = 0;
}

GlShader& GlShader::operator=(GlShader&& other) noexcept {
    if (this != &other) {
        Release();
        m_program = other.m_program;
        m_error = std::move(other.m_error);
        m_uniforms = std::move(other.m_uniforms);
        other.m_program = 0;
    }
    return *this;
}

void GlShader::Release() {
    if (m_program != 0) glDeleteProgram(m_program);
    m_program = 0;
    // Locations belong to one program; kept past a rebuild, they could address the wrong uniform.
    m_uniforms.clear();
}

bool GlShader::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    // The old program goes first, so a failed Build leaves no program rather than the previous
    // one.
    Release();
    m_error.clear();
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, Translate(vertexSource), log);
    if (vs == 0) {
        m_error = std::string(name) + ": vertex shader does not compile: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Translate(fragmentSource), log);
    if (fs == 0) {
        glDeleteShader(vs);
        m_error = std::string(name) + ": fragment shader does not compile: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        m_error = std::string(name) + ": program does not link: " + ProgramLog(program);
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    return true;
}

void GlShader::Use() const {
    glUseProgram(m_program);
}

int GlShader::Uniform(const char* name) {
    auto it = m_uniforms.find(name);
    if (it != m_uniforms.end()) return it->second;
    // A missing name gives -1, which glUniform calls ignore. It is cached too, so a name asked for
    // before Build stays -1 until Release clears the map.
    int location = m_program != 0 ? glGetUniformLocation(m_program, name) : -1;
    m_uniforms.emplace(name, location);
    return location;
}

void GlShader::Set(const char* name, int value) {
    glUniform1i(Uniform(name), value);
}
void GlShader::Set(const char* name, float value) {
    glUniform1f(Uniform(name), value);
}
void GlShader::Set(const char* name, const glm::vec2& value) {
    glUniform2fv(Uniform(name), 1, glm::value_ptr(value));
}
void GlShader::Set(const char* name, const glm::vec3& value) {
    glUniform3fv(Uniform(name), 1, glm::value_ptr(value));
}
void GlShader::Set(const char* name, const glm::vec4& value) {
    glUniform4fv(Uniform(name), 1, glm::value_ptr(value));
}
void GlShader::Set(const char* name, const glm::mat4& value) {
    // No transpose, as glm already stores matrices by column like GL.
    glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace engine::gl
