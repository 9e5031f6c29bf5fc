// The general error display: an error that a command does not catch itself
// is shown in a message box titled with the application title ("Ombrel"),
// with the error icon and an OK button, and ends only that command.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace ombrel {

// The message as the display shows it: a full stop is appended when its last
// character sorts after the full stop (so "?" and letters get one, "." and
// "!" do not).
QString GeneralErrorText(const QString& message);
void ShowGeneralError(const std::exception& error);
// The message of an error as the program received it (engine texts are
// UTF-8; a file name in other bytes is read as Latin-1).
QString ErrorMessageOf(const std::exception& error);

// Runs one command (a handler) and shows what it raises. Qt's event loop
// must not see exceptions, so every handler a control calls runs through
// this. Returns false when the command failed. A command run inside another
// at the same event-loop level is part of it; the general error display
// shows each error once per command.
bool RunCommand(const std::function<void()>& command);
// Whether a command is under way (a modal window it opened included): the
// program is not idle then.
bool CommandRunning();

// Errors raised where no command can take them (a BLOB stream's destructor,
// a filter handler) go to the general error display.
void InstallEngineErrorHandler();

}  // namespace ombrel
