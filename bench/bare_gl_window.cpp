// The floor for the window's memory: an SDL window of 720x1280 with an OpenGL 3.3 context that
// clears and swaps for a few seconds, nothing else. With `triangle`, it also builds one
// minimal shader program and draws one triangle a frame: what a driver costs as soon as
// anything is drawn with a shader. With a FILE after it, the program's binary is kept there
// and, once the file exists, loaded instead of compiled, as the game does with its programs
// from its second start on. Measured beside `cutboard --screenshot` under the same driver
// (see the README's benchmark section):
//
//   /usr/bin/time -v build/test/bench/bare_gl_window 3
//   /usr/bin/time -v build/test/bench/bare_gl_window 3 triangle
//   /usr/bin/time -v build/test/bench/bare_gl_window 3 triangle /tmp/triangle.bin   (twice)
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bare_gl_program.h"

namespace {

// The program from the binary in `file`, or 0 when there is none the driver takes.
GLuint LoadBinary(const char* file) {
    std::ifstream in(file, std::ios::binary);
    GLenum format = 0;
    if (!in.read(reinterpret_cast<char*>(&format), sizeof format)) return 0;
    const std::vector<char> binary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    glDeleteProgram(program);
    return 0;
}

GLuint CompileTriangleProgram(const char* binaryFile) {
    const GLuint program = bench::LinkBareProgram(
        "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n",
        "#version 330 core\nuniform vec4 uColor;\nout vec4 c;\nvoid main() { c = uColor; }\n", binaryFile != nullptr);
    if (binaryFile) {
        GLint length = 0;
        glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
        std::vector<char> binary(static_cast<size_t>(length > 0 ? length : 0));
        GLsizei written = 0;
        GLenum format = 0;
        if (length > 0) glGetProgramBinary(program, length, &written, &format, binary.data());
        std::ofstream out(binaryFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&format), sizeof format);
        out.write(binary.data(), written);
    }
    return program;
}

// One orange triangle in the middle of the window, with a program of its own.
void PrepareTriangle(const char* binaryFile) {
    GLuint program = binaryFile ? LoadBinary(binaryFile) : 0;
    if (!program) program = CompileTriangleProgram(binaryFile);
    const float corners[] = {-0.5f, -0.4f, 0.5f, -0.4f, 0.0f, 0.5f};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "uColor"), 1.0f, 0.55f, 0.1f, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const bool triangle = argc > 2 && std::strcmp(argv[2], "triangle") == 0;
    if ((argc > 2 && !triangle) || argc > 4) {
        std::fprintf(stderr, "usage: bare_gl_window [SECONDS] [triangle [BINARY_FILE]]\n");
        return 2;
    }
    const char* binaryFile = argc > 3 ? argv[3] : nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "error: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 720, 1280, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "error: %s\n", SDL_GetError());
        return 1;
    }
    if (triangle) PrepareTriangle(binaryFile);
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
    while (SDL_GetTicks64() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (triangle) glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
