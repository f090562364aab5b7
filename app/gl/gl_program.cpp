/*
 * Builds a linked GL program from two shader bodies. CompileProgram has ShaderSource fit each body
 * to the dialect, sends the stages through CompileStage one after the other and links them.
 * Failures travel as text in one message string and end as a zero handle.
 */
#include "app/gl/gl_program.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace eng::gl {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL counts the terminating zero in the length and reports 0 when there is no log, so one zero
  // byte is the least needed.
  std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
  if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
  else glGetShaderInfoLog(object, length, nullptr, text.data());
  return std::string(text.data());
}

GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderDialect CurrentDialect() {
  return epoxy_is_desktop_gl() ? ShaderDialect::Glsl330 : ShaderDialect::Essl300;
}

GLuint CompileProgram(ShaderDialect dialect, std::string_view vertexBody,
                      std::string_view fragmentBody, std::string_view name, std::string* error) {
  std::string message;
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, ShaderSource(dialect, vertexBody), message);
  GLuint fs = 0;
  // Skipped after a vertex failure, so message keeps the first error.
  if (vs != 0) fs = CompileStage(GL_FRAGMENT_SHADER, ShaderSource(dialect, fragmentBody), message);
  GLuint program = 0;
  if (vs != 0 && fs != 0) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      message = InfoLog(program, true);
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Shaders still attached to a linked program are only flagged here; GL frees them together with
  // the program.
  if (vs != 0) glDeleteShader(vs);
  if (fs != 0) glDeleteShader(fs);
  if (program == 0) {
    LogError(Cat("gl: shader program '", name, "' failed: ", message));
    if (error != nullptr) *error = message;
  }
  return program;
}

}  // namespace eng::gl
