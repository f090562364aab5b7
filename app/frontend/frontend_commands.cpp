#include "app/frontend/frontend_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "app/frontend/session.h"
#include "app/runner/script_runner.h"

namespace app::frontend {
namespace {

bool EndsWithPng(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png";
}

}  // namespace

void AddFrontEndCommands(ScriptRunner& runner, Session& session) {
  runner.AddCommand("screenshot", [&session](ScriptContext& ctx) {
    const std::string file = ctx.RestAfter(0);
    if (file.empty()) return CommandResult::Fail("usage: screenshot FILE.png");
    if (!EndsWithPng(file)) return CommandResult::Fail(eng::Cat("'", file, "' does not end in .png"));
    const std::filesystem::path path(file);
    if (path.filename() == ".png") return CommandResult::Fail("the screenshot needs a file name");
    session.Redraw();
    if (!session.SaveScreenshot(path)) return CommandResult::Fail(eng::Cat("cannot save ", path.string(), " (see the log)"));
    return CommandResult::Ok();
  });
}

}  // namespace app::frontend
