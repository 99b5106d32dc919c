/*
 * Passes the arguments, less the program name, to Run.
 */
#include "tools/mailtool/MailTool.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return MailTool::Run(app.arguments().mid(1));
}
