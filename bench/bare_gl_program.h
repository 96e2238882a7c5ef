#pragma once
// Shader programs for the benchmarks' bare GL loops, made with GL alone so that no engine code
// stands between them and the driver. A stage that does not compile or a program that does not
// link ends the run with the driver's log: a bare loop drawing nothing would measure nothing.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// Ends the run with what the driver logged for `id` (a shader's or a program's log getter).
[[noreturn]] inline void FailWithLog(const char* what, GLuint id, void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    char log[2048] = {};
    getLog(id, sizeof log - 1, nullptr, log);
    std::fprintf(stderr, "error: %s: %s\n", what, log);
    std::exit(1);
}

inline GLuint BareStage(GLenum kind, const std::string& source) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) FailWithLog("shader", s, glGetShaderInfoLog);
    return s;
}

// The two stages linked, and let go of once linked. With `retrievable`, the driver is asked
// to keep the program's binary for glGetProgramBinary.
inline GLuint LinkBareProgram(const std::string& vertex, const std::string& fragment, bool retrievable = false) {
    const GLuint vs = BareStage(GL_VERTEX_SHADER, vertex), fs = BareStage(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) FailWithLog("the program does not link", program, glGetProgramInfoLog);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

}  // namespace bench
