#include "common/ErrorReporting.h"

#include "common/MExceptionHandler.h"
#include "qel/msgbox.h"
#include "qel/settings.h"
#include "qel/trail.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qelcommon {
namespace {

constexpr const char* kUserInfoKey = "Software\\Corvane, LLC\\QEL Tools 3\\User Info";

std::atomic<void (*)()> g_pointerReset{nullptr};

std::string setting(const char* name) {
    qel::settings::Store store;
    auto v = store.QueryValue(qel::settings::HKEY_CURRENT_USER, kUserInfoKey, name);
    return (v && v->type == qel::settings::REG_SZ) ? v->data : std::string();
}

} // namespace

ReportingStyle TavrinStyle() {
    return {"qelTavrinErrorLog.txt", "", true};
}

ReportingStyle AffinityStyle() {
    return {"qelTavrinErrorLog.txt", "Errors.txt", false};
}

ReportingStyle TRIZStyle() {
    return {"qelTavrinErrorLog.txt", "Errors.txt", true};
}

ReportingStyle ProgramStyle(std::string logFile) {
    return {std::move(logFile), "", true};
}

std::string UserName() {
    if (std::string name = setting("UserName"); !name.empty()) return name;
    if (const passwd* pw = ::getpwuid(::getuid())) {
        std::string full = pw->pw_gecos ? pw->pw_gecos : "";
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (pw->pw_name) return pw->pw_name;
    }
    return {};
}

std::string CompanyName() {
    return setting("CompanyName");
}

std::string VersionText(const qel::AppIdentity& identity) {
    return std::to_string(identity.Major) + "." + std::to_string(identity.Minor) + "." +
           std::to_string(identity.Revision);
}

void ErrorReporter::SetupErrorHandling(const qel::AppIdentity& identity) {
    SetupErrorHandling(std::make_shared<qel::ErrorHandler>(), identity);
}

void ErrorReporter::SetupErrorHandling(std::shared_ptr<qel::IErrorHandler> handler,
                                       const qel::AppIdentity& identity) {
    handler_ = std::move(handler);
    if (!handler_) return;
    handler_->AppIdentity(identity);
    handler_->UserName(UserName());
    handler_->CompanyName(CompanyName());
    // A fault that ends the process is logged beside the deliverable's errors.
    std::string component = identity.Title.empty() ? identity.FileName : identity.Title;
    component += " " + std::to_string(identity.Major) + "." + std::to_string(identity.Minor) + "." +
                 std::to_string(identity.Revision);
    MExceptionHandler::SetFaultLog(qel::ErrorHandler::LogPath(style_.logFile), component);
}

void ErrorReporter::SetPointerReset(void (*reset)()) {
    g_pointerReset = reset;
}

// Each step of HandleErrors that fails is skipped, so that the steps after it
// still show or log the error being handled.
void ErrorReporter::HandleErrors() noexcept {
    const std::shared_ptr<qel::IErrorHandler> h = handler_;
    if (!h) return;
    qel::ResumeNext([&] { h->Prepare(); });
    qel::ResumeNext([] {
        if (auto reset = g_pointerReset.load()) reset();
    });
    bool simple = false;
    bool simpleRead = false;
    qel::ResumeNext([&] {
        simple = h->SimpleDisplay();
        simpleRead = true;
    });
    // A handler that cannot say falls through to the plain branch, as an ignored
    // failing test does.
    bool ok = false;
    if (simpleRead && simple) {
        qel::ResumeNext([&] {
            const long kind = h->ErrorKind();
            const char* title = kind == qel::kErrorKindException   ? "Exception"
                                : kind == qel::kErrorKindUserInput ? "User input error"
                                                                   : nullptr;
            if (title) qel::MsgBox(h->ErrorText(), qel::vbOKOnly, title);
        });
        if (style_.reportWhenAnnounced) qel::ResumeNext([&] { h->ShowError(owner_); });
        const std::string& log = style_.announcedLogFile.empty() ? style_.logFile : style_.announcedLogFile;
        qel::ResumeNext([&] { h->LogError(log, ok); });
        return;
    }
    bool noLog = false;
    qel::ResumeNext([&] { noLog = h->NoLog(); });
    qel::ResumeNext([&] { h->ShowError(owner_); });
    if (!noLog) qel::ResumeNext([&] { h->LogError(style_.logFile, ok); });
}

void ErrorReporter::HandOver(std::string_view procedure) noexcept {
    if (!std::current_exception()) return; // called outside a catch block: nothing in flight
    // Only an allocation failure could fail here; the error is then lost
    // rather than thrown on out of a handler.
    qel::ResumeNext([&] { HandOver(procedure, qel::CurrentError()); });
}

void ErrorReporter::HandOver(std::string_view prefix, std::string_view procedure) noexcept {
    std::string name;
    bool joined = false;
    try {
        name.reserve(prefix.size() + procedure.size());
        name.append(prefix).append(procedure);
        joined = true;
    } catch (const std::bad_alloc&) { // NOLINT(bugprone-empty-catch): the procedure's own name is told
    }
    // Outside the catch block above: the error in flight is the one handed over.
    HandOver(joined ? std::string_view(name) : procedure);
}

void ErrorReporter::HandOver(std::string_view procedure, const qel::Error& error) noexcept {
    // The program running the command tells it, with what became of the command.
    if (qel::OutOfMemoryHeld::Note(error)) return;
    const std::shared_ptr<qel::IErrorHandler> h = handler_;
    if (!h) {
        std::fprintf(stderr, "%.*s: error %ld: %s (%s)\n", static_cast<int>(procedure.size()),
                     procedure.data(), error.Number(), error.Description().c_str(), error.Source().c_str());
        return;
    }
    qel::ResumeNext([&] {
        h->ErrorObject(error);
        h->Prepare();
        (void)h->ReportProcedure(procedure);
    });
    HandleErrors();
}

namespace m_Interface {

ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}

} // namespace m_Interface
} // namespace qelcommon
