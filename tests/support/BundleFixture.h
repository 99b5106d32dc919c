// A throw-away copy of the installed layout, for tests of code that finds its
// files through ZGlobal's folders:
//   <root>/Applications/PellanTablet.app/Contents/MacOS/PellanTablet
//   <root>/Applications/PellanTablet.app/Contents/Resources/
//   <root>/Applications/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver
//   <root>/Applications/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/Resources/
// While it lives, ZGlobal's folders are those of the chosen program in it.
// `within`, when given, is a folder of the root that holds the layout (its
// name may hold any character a path may).
#pragma once

#include "common/sys/ZGlobal.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class BundleFixture {
public:
    enum Program { Tablet, Driver };

    explicit BundleFixture(Program program = Tablet, const QString& within = QString()) : m_within(within)
    {
        bool ok = m_root.isValid();
        for (const QString& exe : {TabletExe(), DriverExe()}) {
            ok = ok && QDir().mkpath(QFileInfo(exe).path());
            ok = ok && TestHelper::WriteFile(exe, QByteArray());
        }
        ok = ok && QDir().mkpath(TabletRes()) && QDir().mkpath(DriverRes());
        m_valid = ok;
        ZGlobal::SetAppFilePath(program == Tablet ? TabletExe() : DriverExe());
    }
    ~BundleFixture() { ZGlobal::SetAppFilePath(QString()); }
    BundleFixture(const BundleFixture&) = delete;
    BundleFixture& operator=(const BundleFixture&) = delete;

    bool IsValid() const { return m_valid; }

    QString Root() const { return m_within.isEmpty() ? m_root.path() : m_root.path() + "/" + m_within; }
    QString AppDir() const { return Root() + "/Applications"; }
    QString TabletBundle() const { return AppDir() + "/PellanTablet.app"; }
    QString TabletExe() const { return TabletBundle() + "/Contents/MacOS/PellanTablet"; }
    QString TabletRes() const { return TabletBundle() + "/Contents/Resources"; }
    QString DriverBundle() const { return TabletRes() + "/PellanDriver.app"; }
    QString DriverExe() const { return DriverBundle() + "/Contents/MacOS/PellanDriver"; }
    QString DriverRes() const { return DriverBundle() + "/Contents/Resources"; }

    // Writes a file below the tablet's resource folder ("cfg/x.json" makes "cfg").
    bool WriteRes(const QString& relPath, const QByteArray& data) const
    {
        const QString path = TabletRes() + "/" + relPath;
        return TestHelper::WriteFile(path, data);
    }

    // Replaces a program's placeholder by a copy of a real executable.
    bool InstallProgram(Program program, const QString& executable) const
    {
        const QString target = program == Tablet ? TabletExe() : DriverExe();
        QFile::remove(target);
        return QFile::copy(executable, target)
            && QFile::setPermissions(target, QFile::permissions(executable));
    }

private:
    QTemporaryDir m_root;
    QString m_within;
    bool m_valid = false;
};
