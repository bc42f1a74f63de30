/*
 * Presents an ApplicationModel as automation objects, the way a client of the word processor sees
 * it. A client starts from an application or document-window object and reaches documents,
 * protected-view windows and the undo record through properties. The objects are thin wrappers,
 * made anew for each property read, and the state stays in the shared models they hold, so two
 * wrappers of one model show the same values. Each class lists its members in a table, and its
 * handlers use a final else or fall-through for the last name in it, so a new table entry needs
 * its own branch.
 */
#include "native/wordsim/application_objects.h"

#include "native/wordsim/collection_object.h"
#include "native/wordsim/document_objects.h"
#include "native/wordsim/word_sim.h"

#include <array>
#include <functional>

namespace wordsim {
namespace {

using docfill::hresult::kMemberNotFound;
using docfill::hresult::kOk;

// A window whose one property leads to another object: a protected-view window's "Document",
// a document window's "Application".
class WindowObject final : public SimObject {
public:
  // The member name varies per window, so the table belongs to the object and is not a static
  // constant as in the other classes.
  WindowObject(const char16_t* member, std::function<ObjectRef()> target)
      : members_{{{member, get}}}, target_(std::move(target)) {}

private:
  std::span<const Member> members() const override { return members_; }
  HResult getProperty(std::u16string_view, AutomationValue& result) override {
    // The target is built at each read and not kept, so a window does not hold on to the object it
    // leads to, only to what the function captured.
    result = AutomationValue(target_());
    return kOk;
  }

  std::array<Member, 1> members_;
  std::function<ObjectRef()> target_;
};

// "UndoRecord": groups the edits between its start and its end into one named undo step.
class UndoRecordObject final : public SimObject {
public:
  explicit UndoRecordObject(std::shared_ptr<ApplicationModel> application)
      : application_(std::move(application)) {}

private:
  std::span<const Member> members() const override { return kMembers; }
  HResult getProperty(std::u16string_view member, AutomationValue& result) override {
    const std::optional<std::u16string>& record = application_->customRecord();
    if (member == u"IsRecordingCustomRecord") {
      result = AutomationValue(record.has_value());
    } else {
      // Without a running record the name reads as empty. A record started without a name reads
      // the same, so only IsRecordingCustomRecord tells the two apart.
      result = AutomationValue(record.value_or(std::u16string()));
    }
    return kOk;
  }
  HResult callMethod(std::u16string_view member, const MethodArguments& arguments,
                     AutomationValue&) override {
    if (member == u"EndCustomRecord") {
      if (arguments.count() != 0) return docfill::hresult::kBadParamCount;
      application_->endCustomRecord();
      return kOk;
    }
    // StartCustomRecord is the other method in the table. Its name is optional, and an argument
    // that cannot be read as text returns its error before the running record is touched.
    if (arguments.count() > 1) return docfill::hresult::kBadParamCount;
    std::u16string name;
    if (arguments.count() == 1) {
      if (HResult read = arguments.text(0, name); !docfill::succeeded(read)) return read;
    }
    application_->startCustomRecord(std::move(name));
    return kOk;
  }

  static constexpr std::array<Member, 4> kMembers{{{u"StartCustomRecord", method},
                                                   {u"EndCustomRecord", method},
                                                   {u"IsRecordingCustomRecord", get},
                                                   {u"CustomRecordName", get}}};
  std::shared_ptr<ApplicationModel> application_;
};

class ApplicationObject final : public SimObject {
public:
  explicit ApplicationObject(std::shared_ptr<ApplicationModel> application)
      : application_(std::move(application)) {}

  // Every "Application" of one instance is the same object, as in the word processor. The
  // identity query crosses into the word processor's process like a call.
  HResult identity(std::uintptr_t& id) noexcept override {
    try {
      // Reported under the name "QueryInterface", so a rule set for that name can make the
      // identity query fail; `id` is then left as it was.
      if (const HResult step = WordSim::instance().rules().onSystemStep(u"QueryInterface");
          !docfill::succeeded(step)) {
        return step;
      }
    } catch (...) {
      return docfill::hresult::kOutOfMemory;
    }
    // The address of the model and not of this wrapper: makeApplicationObject returns a new
    // wrapper each time, and all those of one instance must give the same identity.
    id = reinterpret_cast<std::uintptr_t>(application_.get());
    return kOk;
  }

private:
  std::span<const Member> members() const override { return kMembers; }
  HResult getProperty(std::u16string_view member, AutomationValue& result) override {
    const std::shared_ptr<ApplicationModel>& app = application_;
    if (member == u"Documents") {
      // The functions hold the model itself and ask it at each call, so the collection follows
      // documents added later and keeps the instance alive. The index counts from 0 and is not
      // checked here; it must be below the count.
      result = AutomationValue(CollectionObject::make(
          [app] { return app->documents().size(); },
          [app](std::size_t index) { return makeDocumentObject(app->documents()[index]); }));
    } else if (member == u"ProtectedViewWindows") {
      result = AutomationValue(CollectionObject::make(
          [app] { return app->protectedViewDocuments().size(); },
          [app](std::size_t index) {
            // The window keeps the document and not its index, so it goes on showing the same one
            // whatever happens to the list.
            std::shared_ptr<DocumentModel> document = app->protectedViewDocuments()[index];
            return make<WindowObject>(u"Document",
                                      [document] { return makeDocumentObject(document); });
          }));
    } else if (member == u"UndoRecord") {
      result = AutomationValue(make<UndoRecordObject>(application_));
    } else {
      result = AutomationValue(application_->screenUpdating);
    }
    return kOk;
  }
  HResult putProperty(std::u16string_view member, const AutomationValue& value) override {
    // The other names in the table are read-only, and writing one is answered as an unknown
    // member.
    if (member != u"ScreenUpdating") return kMemberNotFound;
    return valueAsBool(value, application_->screenUpdating);
  }

  static constexpr std::array<Member, 4> kMembers{{{u"Documents", get},
                                                   {u"ProtectedViewWindows", get},
                                                   {u"UndoRecord", get},
                                                   {u"ScreenUpdating", get | put}}};
  std::shared_ptr<ApplicationModel> application_;
};

}  // namespace

ObjectRef makeApplicationObject(std::shared_ptr<ApplicationModel> application) {
  return ObjectRef::adopt(new ApplicationObject(std::move(application)));
}

// The window holds the instance, not an application object. Reading "Application" twice gives two
// wrappers with the same identity.
ObjectRef makeDocumentWindowObject(std::shared_ptr<ApplicationModel> application) {
  return ObjectRef::adopt(new WindowObject(
      u"Application", [application] { return makeApplicationObject(application); }));
}

}  // namespace wordsim
