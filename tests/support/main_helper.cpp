// pellan_test_helper <command> [args...]: the second process of cross-process tests.
#include "tests/support/TestHelper.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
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
