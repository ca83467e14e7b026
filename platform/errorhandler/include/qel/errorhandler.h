// The error-handler component: it is handed each trapped error with the full
// name of the procedure that trapped it, classifies it, tells the caller how to
// show it, shows its own report through the message-box service and appends the
// error to a named log file.
//
// The log folder is the setting "LogFolder" (an absolute path) of the key
// HKEY_CURRENT_USER\Software\Corvane, LLC\QEL Tools 3\ErrorHandler in the
// settings store; without it, $XDG_STATE_HOME/qeltools/logs, else
// ~/.local/state/qeltools/logs.
#pragma once

#include "qel/error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

// The two kinds of error the handler announces in a message box.
inline constexpr long kErrorKindException = static_cast<long>(0x80041065u); // title "Exception"
inline constexpr long kErrorKindUserInput = static_cast<long>(0x80041066u); // title "User input error"

// Who is reporting: the component's title, file name, folder and version.
struct AppIdentity {
    std::string Title;
    std::string FileName;
    std::string Folder;
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

// A window handle as the reports are owned by it; 0 for none.
using WindowHandle = std::uintptr_t;

// What the libraries and programs ask of the component, one name per call.
class IErrorHandler {
public:
    virtual ~IErrorHandler() = default;

    virtual void UserName(std::string name) = 0;
    virtual void CompanyName(std::string name) = 0;
    virtual void ErrorObject(const Error& error) = 0;
    virtual void AppIdentity(const qel::AppIdentity& identity) = 0;
    // Records the procedure the error was trapped in; the text returned is a summary.
    virtual std::string ReportProcedure(std::string_view procedure) = 0;
    virtual void Prepare() = 0;
    virtual bool SimpleDisplay() = 0;
    virtual long ErrorKind() = 0;
    virtual std::string ErrorText() = 0;
    virtual void LogError(std::string_view fileName, bool& ok) = 0;
    virtual bool NoLog() = 0;
    virtual void ShowError(WindowHandle owner) = 0;
    virtual std::string Version() = 0;
};

// The component itself.
//
// Classification (made by Prepare): an error raised with the number
// kErrorKindUserInput is wrong input from the user; every other error is an
// exception. Both kinds are announced (SimpleDisplay True) with the error's
// description and logged, so ShowError adds nothing for them. SimpleDisplay is
// False until Prepare has classified the error held; ShowError shows a report box
// of its own only for a held error that was not announced.
class ErrorHandler : public IErrorHandler {
public:
    void UserName(std::string name) override { user_ = std::move(name); }
    void CompanyName(std::string name) override { company_ = std::move(name); }
    void ErrorObject(const Error& error) override;
    void AppIdentity(const qel::AppIdentity& identity) override { app_ = identity; }
    std::string ReportProcedure(std::string_view procedure) override;
    void Prepare() override;
    bool SimpleDisplay() override { return simpleDisplay_; }
    long ErrorKind() override { return kind_; }
    std::string ErrorText() override { return text_; }
    void LogError(std::string_view fileName, bool& ok) override;
    bool NoLog() override { return false; }
    void ShowError(WindowHandle owner) override;
    std::string Version() override;

    // Read back (reports and tests).
    const std::string& UserName() const { return user_; }
    const std::string& CompanyName() const { return company_; }
    const qel::AppIdentity& Identity() const { return app_; }
    const std::string& Procedure() const { return procedure_; }
    const std::optional<Error>& Held() const { return error_; }

    // The folder the logs go to (see the top of this file).
    static std::filesystem::path LogFolder();
    // The log file a bare file name stands for (only its last path component counts).
    static std::filesystem::path LogPath(std::string_view fileName);

private:
    std::string user_, company_;
    qel::AppIdentity app_;
    std::optional<Error> error_;
    std::string procedure_;
    bool simpleDisplay_ = false;
    long kind_ = 0;
    std::string text_;
};

// One log line: the time (UTC, ISO 8601), the component and its version, the
// user, the procedure, the error's number, source and description, separated by
// tabs; tabs, line breaks and backslashes inside a field are written as \t, \n
// and \\. Exposed for the fault logger, which writes the same layout.
std::string FormatLogLine(std::string_view time, std::string_view component, std::string_view user,
                          std::string_view procedure, long number, std::string_view source,
                          std::string_view description);

} // namespace qel
