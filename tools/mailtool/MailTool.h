// mailtool: talk to a program's mailbox from a shell.
#pragma once

#include <QStringList>

namespace MailTool {

// Runs the tool with its arguments (program name excluded); returns the exit code.
int Run(const QStringList& args);

} // namespace MailTool
