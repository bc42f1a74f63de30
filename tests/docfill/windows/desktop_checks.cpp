// The search for word-processor instances on a real desktop: windows of the word processor's
// classes made here, whose document window hands out the simulation's automation object the
// way the word processor does (WM_GETOBJECT with the native object model).
#include "native/docfill/jobs/document_jobs.h"
#include "native/wordsim/application_objects.h"
#include "tests/docfill/letter_cases.h"
#include "tests/docfill/windows/checks.h"
#include "tests/docfill/windows/sim_dispatch.h"

#include <oleacc.h>
#include <windows.h>

namespace docfill::wintest {
namespace {

std::shared_ptr<wordsim::ApplicationModel> shownInstance;

constexpr const char* kBriefListed =
    R"({"ok":true,"docs":[{"name":"Brief.docx","path":"C:\\Briefe","read_only":false,"protected_view":false,"instance":0}]})";

LRESULT CALLBACK documentWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_NATIVEOM && shownInstance) {
    IDispatch* object = SimDispatch::wrap(wordsim::makeDocumentWindowObject(shownInstance));
    const LRESULT result = LresultFromObject(IID_IDispatch, wParam, object);
    object->Release();
    return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass) != 0;
}

HWND createWindow(const wchar_t* className, HWND parent) {
  return CreateWindowExW(0, className, L"", parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The word processor registered as the running object of its program identifier.
void checkRunningObject(Checks& checks, const JobContext& context, wordsim::WordSim& sim) {
  // A class id of our own for the program identifier, in this test's Wine prefix only.
  const wchar_t* kClassId = L"{6B1C2B57-0E7B-4C55-9A57-3D1E2C0F4A11}";
  CLSID classId{};
  CLSIDFromString(kClassId, &classId);
  HKEY key = nullptr;
  if (!CHECK(checks, RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Word.Application\\CLSID", 0, nullptr, 0,
                                     KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS)) {
    return;
  }
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClassId),
                 static_cast<DWORD>((wcslen(kClassId) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  IDispatch* application = SimDispatch::wrap(sim.applicationObject(*sim.instances()[0]));
  DWORD registration = 0;
  if (CHECK(checks, SUCCEEDED(RegisterActiveObject(application, classId, ACTIVEOBJECT_STRONG,
                                                   &registration)))) {
    CHECK(checks, listOpenDocsJob(context) == kBriefListed);
    RevokeActiveObject(registration, nullptr);
  }
  application->Release();
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Word.Application");
}

}  // namespace

void checkDesktop(Checks& checks) {
  checks.section(
      "word-processor instances on the desktop (windows, native object model, running object)");
  wordsim::WordSim& sim = wordsim::WordSim::instance();
  sim.reset();
  wordsim::ApplicationModel& instance = sim.addInstance();
  test::addLetter(instance, u"Brief.docx", u"C:\\Briefe", {{u"Hallo", {}}});
  shownInstance = sim.instances()[0];
  if (!CHECK(checks, registerClass(L"OpusApp", DefWindowProcW) &&
                         registerClass(L"_WwF", DefWindowProcW) &&
                         registerClass(L"_WwG", documentWindowProcedure) &&
                         registerClass(L"OpusApp2", DefWindowProcW))) {
    return;
  }
  // A look-alike first, then the word processor's frame with its document window two levels
  // down. Neither is shown: hidden windows are searched too.
  HWND lookAlike = createWindow(L"OpusApp2", nullptr);
  createWindow(L"_WwG", lookAlike);
  HWND frame = createWindow(L"OpusApp", nullptr);
  createWindow(L"_WwG", createWindow(L"_WwF", frame));
  if (!CHECK(checks, lookAlike && frame)) return;

  std::vector<std::chrono::milliseconds> sleeps;
  const AutomationCalls calls([&](std::chrono::milliseconds pause) { sleeps.push_back(pause); });
  std::uint64_t clock = 0;
  const JobContext context{calls, processDesktop(), [&] { return clock += 1; }};
  CHECK(checks, listOpenDocsJob(context) == kBriefListed);

  shownInstance.reset();
  DestroyWindow(frame);
  DestroyWindow(lookAlike);
  CHECK(checks, listOpenDocsJob(context) == R"({"ok":false,"error":"no_word"})");
  checkRunningObject(checks, context, sim);
  sim.reset();
  CHECK(checks, SimDispatch::liveCount() == 0);
}

}  // namespace docfill::wintest
