// pellan_test_helper <command> [args...]: the second process of cross-process tests.
#include "tests/support/TestHelper.h"

#include <QApplication>
#include <cstdio>

namespace {

// Never destroyed, as in the test programs: its destruction would load the
// system's font configuration only to drop it.
QApplication* g_app = nullptr;
int g_argc = 0;

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_argc = argc;
    g_app = new QApplication(g_argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: pellan_test_helper <command> [args...]\n");
        return 2;
    }
    const std::string name = args.takeFirst().toStdString();
    auto it = TestHelper::Registry().find(name);
    if (it == TestHelper::Registry().end()) {
        std::fprintf(stderr, "pellan_test_helper: unknown command '%s'\n", name.c_str());
        return 2;
    }
    return it->second(args);
}
