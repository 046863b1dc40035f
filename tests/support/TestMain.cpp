/*
 * Collects test classes by name as they register, then runs the one named by the first argument,
 * or all of them in name order, under a single QApplication.
 */
#include "TestRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

namespace qv::test {

// Built on first use, because registrations run before main, in no fixed order across source
// files.
static std::map<std::string, TestFactory>& registry()
{
    static std::map<std::string, TestFactory> classes;
    return classes;
}

bool registerTestClass(const char* name, TestFactory factory)
{
    // A name registered twice keeps its first factory.
    registry().emplace(name, std::move(factory));
    return true;
}

} // namespace qv::test

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvelTests"));
    QApplication::setOrganizationName(QStringLiteral("QuorvelTests"));

    auto& classes = qv::test::registry();
    std::vector<std::string> selected;
    std::vector<char*> qtestArgs {argv[0]};
    int first = 1;
    // A leading "-" marks an option for QtTest: "-v2" alone runs every class with it.
    if (argc > 1 && argv[1][0] != '-') {
        if (!classes.count(argv[1])) {
            std::fprintf(stderr, "No test class named %s.\n", argv[1]);
            return 2;
        }
        selected.emplace_back(argv[1]);
        first = 2;
    } else {
        for (const auto& entry : classes)
            selected.push_back(entry.first);
    }
    for (int i = first; i < argc; ++i)
        qtestArgs.push_back(argv[i]);

    int failures = 0;
    for (const auto& name : selected) {
        std::unique_ptr<QObject> instance = classes.at(name)();
        // Failures add up, so one failing class does not stop the next.
        failures += QTest::qExec(instance.get(), int(qtestArgs.size()), qtestArgs.data());
    }
    return failures == 0 ? 0 : 1;
}
