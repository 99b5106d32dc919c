// One settings document the driver reads: the tree of the file as read, the
// index of every device's application entries (made with the tree, on the
// thread that loads it), and the changes the driver's own writers made over
// it since (a device's display, a dial's function group; see
// settings/store/DriverMembers.h). A document in force is never changed: a
// writer makes another that shares the tree and differs in its one member.
// A tree no document holds any more is freed on a thread of its own, so
// that neither a tablet's read thread nor a lock waits for it.
#pragma once

#include <QString>
#include <cstdint>
#include <json/json.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace Drv {

class ZEKDocument {
public:
    // A device's entries by application (the first of each, EKApps::Key).
    struct sApps {
        std::map<QString, const Json::Value*> byKey;
    };

    ZEKDocument();                        // an empty object
    explicit ZEKDocument(Json::Value root);   // indexed here
    ZEKDocument(const ZEKDocument&) = default;   // the same tree and changes
    ZEKDocument& operator=(const ZEKDocument&) = delete;

    uint64_t generation = 0;              // set when it is taken

    const Json::Value& Root() const;
    // The device's node; null when it has none.
    const Json::Value* DevNode(const QString& dev) const;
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
    std::shared_ptr<const sTree> m_tree;
    std::map<QString, int> m_displays;                  // switched, by device
    std::map<DialPlace, int> m_dialGroups;              // stepped
};

} // namespace Drv
