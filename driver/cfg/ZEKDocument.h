// One settings document the driver reads: the tree of the file as read, the
// index of every device's application entries (made with the tree, on the
// thread that loads it), and the changes the driver's own writers made over
// it since (a device's display, a dial's function group; see
// settings/store/DriverMembers.h). A document in force is never changed: a
// writer makes another that shares the tree and differs in its one member.
// A device's entries ("Apps", the bulk of a large file) are held apart from
// its node, each on its own, so that a load of a file changed in a few
// places makes a document sharing what did not change (ZEKPatch.h).
// A tree no document holds any more is freed on a thread of its own, so
// that neither a tablet's read thread nor a lock waits for it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <json/json.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Drv {

class ZEKDocument {
public:
    using Entry = std::shared_ptr<const Json::Value>;
    // A device's "Apps" array: its elements in order, and its entries by
    // application (the first of each, EKApps::Key).
    struct sApps {
        std::vector<Entry> entries;
        std::map<QString, const Json::Value*> byKey;
    };
    using AppsPtr = std::shared_ptr<const sApps>;
    using AppsMap = std::map<std::string, AppsPtr>;   // by device (the member's name)

    ZEKDocument();                        // an empty object
    explicit ZEKDocument(Json::Value root);   // indexed here
    // The tree without the devices' "Apps" arrays, and those.
    ZEKDocument(Json::Value rest, AppsMap apps);
    ZEKDocument(const ZEKDocument&) = default;   // the same tree and changes
    ZEKDocument& operator=(const ZEKDocument&) = delete;

    // The elements of an "Apps" array, indexed.
    static AppsPtr Index(std::vector<Entry> entries);
    // Takes a device node's "Apps" array out of it, indexed; null (the node
    // as it was) when it has none.
    static AppsPtr TakeApps(Json::Value& devNode);
    // Waits until the trees let go of so far are freed (benchmarks).
    static void WaitReleased();

    uint64_t generation = 0;              // set when it is taken
    QByteArray source;                    // the text it was read from (empty: none kept)

    // The tree without the devices' "Apps" arrays.
    const Json::Value& Root() const;
    const AppsMap& AllApps() const;
    // Whether the writers changed anything over the tree.
    bool Changed() const { return !m_displays.empty() || !m_dialGroups.empty(); }
    // The device's node (without its "Apps"); null when it has none.
    const Json::Value* DevNode(const QString& dev) const;
    // The device's node as the file has it, "Apps" included; null when none.
    Json::Value WholeDevNode(const QString& dev) const;
    // The whole tree as read.
    Json::Value Whole() const;
    // The device's entries; null without any.
    const sApps* Apps(const QString& dev) const;
    // The first entry that names the same application as `app`
    // (EKApps::Find), else the device's node.
    const Json::Value* AppNode(const QString& dev, const QString& app) const;
    // The device's selected key group ("KeyCfgGroupNum", "0" without one).
    std::string GroupOf(const QString& dev) const;
    // Dial `mkey` of the selected key group of `owner` (the device's node or
    // one of its entries); null when missing.
    const Json::Value* Dial(const QString& dev, const Json::Value& owner, int mkey) const;
    // The function group of dial `mkey` of key group `group` of `owner`, as
    // the driver last set it (0 without the dial). A step in a group not
    // made yet is that group's alone, not the flat map's that the others read.
    int DialGroup(const Json::Value& owner, const std::string& group, int mkey) const;
    // Where the driver set a dial's function group: owner, key group, dial.
    using DialPlace = std::tuple<const Json::Value*, std::string, int>;
    const std::map<DialPlace, int>& DialGroups() const { return m_dialGroups; }
    // The display the device maps to (-1 all, also for an unknown device),
    // and whether the driver switched it (its whole area then).
    int ScreenNum(const QString& dev) const;
    bool DisplaySwitched(const QString& dev) const;

    // The writers' changes, on a document not yet in force. `owner` is a
    // node of this document's tree.
    void SetDialGroup(const Json::Value& owner, const std::string& group, int mkey, int value);
    void SetDisplay(const QString& dev, int n);

private:
    struct sTree;
    void Hold(Json::Value rest, AppsMap apps);
    std::shared_ptr<const sTree> m_tree;
    std::map<QString, int> m_displays;                  // switched, by device
    std::map<DialPlace, int> m_dialGroups;              // stepped
};

} // namespace Drv
