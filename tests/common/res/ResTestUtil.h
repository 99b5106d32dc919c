// Shared pieces of the resource tests: small files, archives and bus reports.
#pragma once

#include "common/bus/ZCmd.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>
#include <json/json.h>
#include <vector>

namespace ResTest {

using TestHelper::ReadFile;
using TestHelper::WriteFile;

inline QByteArray Png(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

struct Entry {
    enum Kind { File, Link, Dir };
    QString name;
    QByteArray data;       // for a link: its target
    Kind kind = File;
};

// Writes the entries as they are, unsafe names included.
inline QByteArray Zip(const std::vector<Entry>& entries)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QZipWriter w(&buf);
    for (const Entry& e : entries) {
        if (e.kind == Entry::Link)
            w.addSymLink(e.name, QString::fromUtf8(e.data));
        else if (e.kind == Entry::Dir)
            w.addDirectory(e.name);
        else
            w.addFile(e.name, e.data);
    }
    w.close();
    return out;
}

// Collects the bus reports posted under one name.
class Reports : public ICmdMsgHandler {
public:
    explicit Reports(QString name) : m_name(std::move(name)) { ZCmd::InitCmdObj(); }
    void OnCmd(QString name, sCmdParam& param) override
    {
        if (name == m_name)
            list.push_back(param.vParam);
    }
    // Runs posted commands until one with nStatus other than 0 arrived or
    // the time is up; then lets any stragglers in.
    void WaitDone(int ms = TestHelper::kWaitMs)
    {
        TestHelper::WaitUntil([this] { return Done(); }, ms);
        QCoreApplication::processEvents();
    }
    bool Done() const
    {
        return !list.empty() && list.back()["nStatus"].asInt() != 0;
    }
    std::vector<Json::Value> list;

private:
    QString m_name;
};

} // namespace ResTest
