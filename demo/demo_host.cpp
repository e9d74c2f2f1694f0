// Loads the plugin from a directory, calls Query and Load as the script extender does, and prints
// the description, both results and every message box instead of showing it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <string>

#include "demo/game_session.h"
#include "modelgame/layout.h"
#include "sites/game_sites.h"
#include "sites/site_table.h"
#include "tests/support/plugin_host.h"

namespace {

void Usage() {
  std::fputs(
      "usage: demo_host [--dir DIRECTORY] [--game-version HEX]\n"
      "  --dir           directory of SKSE_Drav_Halvorn.dll and its settings file (default: beside demo_host)\n"
      "  --game-version  runtime version the host reports (default 0x09200000, game 1.9.32.0)\n",
      stderr);
}

const char* IconName(UINT flags) {
  // The mask removes the button and modality bits, so a box's other flags don't affect the name.
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return "error";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    case MB_ICONQUESTION: return "question";
    default: return "none";
  }
}

void PrintMessages(testhost::PluginHost& host) {
  for (const auto& m : host.Messages())
    std::wprintf(L"  message box [%hs] \"%ls\": %ls\n", IconName(m.Flags), m.Title.c_str(), m.Text.c_str());
  // Emptied after printing, so the next call shows only the boxes raised since, and Query's don't
  // appear again under Load.
  host.ClearMessages();
}

// Returns 0 after a full session, 1 when the plugin refuses Query or Load, and 2 for bad
// arguments.
int Run(int argc, wchar_t** argv) {
  std::wstring dir = testhost::BinDirectory();
  std::uint32_t gameVersion = testhost::DefaultGameVersion;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    // An option given last without its value fails this test and ends in the usage text.
    if (arg == L"--dir" && i + 1 < argc) {
      dir = argv[++i];
      // The DLL's name is appended to dir without a separator, so one is added here if it is
      // missing.
      if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    } else if (arg == L"--game-version" && i + 1 < argc) {
      // Base 16 accepts the number with or without 0x. Text that is no hex number becomes 0, which
      // is then treated like any other version.
      gameVersion = static_cast<std::uint32_t>(std::wcstoul(argv[++i], nullptr, 16));
    } else {
      Usage();
      return 2;
    }
  }

  // This process plays the game: its code is laid out at the version's sites, or elsewhere for an
  // unlisted version, where only the signature scan can find it.
  const auto layOut = [gameVersion] {
    if (drav::FindSiteTableEntry(gameVersion)) return modelgame::LayOut(gameVersion);
    return modelgame::LayOutAt(modelgame::ScanLayoutSites(), gameVersion <= drav::PerkVariantLimit
                                                                 ? modelgame::PerkForm::Older
                                                                 : modelgame::PerkForm::Newer);
  };
  std::puts("without the plugin:");
  // The unpatched session changes the model's data, so the model is laid out again before the
  // plugin sees it. Otherwise the second session would start from the first one's results.
  demo::PlaySession(layOut());
  const modelgame::ModelLayout layout = layOut();  // unpatched code and fresh game data again

  testhost::PluginHost host(dir + L"SKSE_Drav_Halvorn.dll");
  const drav::HostRecord record = testhost::MakeRecord(gameVersion);
  std::wprintf(L"host version 0x%08X, game version 0x%08X\n", record.HostVersion, record.GameVersion);

  // Zeroed so that the lines below print defined values even if Query fills in nothing; a null
  // name appears as "(none)".
  drav::PluginDescription description{};
  const bool queried = host.Query(record, description);
  std::wprintf(L"SKSEPlugin_Query: %ls\n", queried ? L"true" : L"false");
  PrintMessages(host);
  std::wprintf(L"  description: record version %u, name \"%hs\", version 0x%08X\n", description.RecordVersion,
               description.PluginName ? description.PluginName : "(none)", description.PluginVersion);
  if (!queried) return 1;

  // Load comes only after an accepted Query and gets the same record.
  const bool loaded = host.Load(record);
  std::wprintf(L"SKSEPlugin_Load: %ls\n", loaded ? L"true" : L"false");
  PrintMessages(host);
  if (!loaded) return 1;
  std::puts("with the plugin:");
  // Has to use the layout that was there when Load ran: laying the model out again would bring
  // back unpatched code.
  demo::PlaySession(layout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Turns a standard exception from Run into a message and exit code 2.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_host: %s\n", e.what());
    return 2;
  }
}
