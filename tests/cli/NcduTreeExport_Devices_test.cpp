// kvastra-cli tree --format ncdu over two file systems whose hard-linked files have the same
// inode number: the export must say which device each folder is on, or a reader takes the
// links on both for one inode and counts it once. Two tmpfs mounts in a private mount
// namespace (tmpfs numbers inodes from the start on each mount), so the test needs root.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

// The disk usage a reader of the export counts, by ncdu's rules: every entry's "dsize",
// an entry without "dev" on its parent's device, and a file marked "hlnkc" counted once
// per device and inode.
class TNcduTotal {
public:
    long long Of(const QJsonArray& folder, unsigned long long parentDevice)
    {
        const QJsonObject info = folder.at(0).toObject();
        const unsigned long long device =
            info.contains("dev") ? info.value("dev").toVariant().toULongLong() : parentDevice;
        long long total = info.value("dsize").toVariant().toLongLong();
        for (qsizetype i = 1; i < folder.size(); ++i) {
            if (folder.at(i).isArray()) {
                total += Of(folder.at(i).toArray(), device);
                continue;
            }
            const QJsonObject file = folder.at(i).toObject();
            if (file.value("hlnkc").toBool() &&
                !FSeen.insert({device, file.value("ino").toVariant().toULongLong()}).second)
                continue;
            total += file.value("dsize").toVariant().toLongLong();
        }
        return total;
    }

private:
    std::set<std::pair<unsigned long long, unsigned long long>> FSeen;
};

QJsonArray ReadRoot(const std::string& file)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(ReadBytes(file)), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << file << ": " << error.errorString().toStdString();
    return document.array().at(3).toArray();
}

TEST(CliTreeNcduDevices, FoldersOnOtherFileSystemsCarryTheirDevice)
{
    if (std::system("unshare -m mount -t tmpfs kvastra-test /mnt >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root: a private mount namespace and tmpfs mounts";
    TTempFolder dir, scratch;
    const std::string exported = scratch.File("tree.json");
    const std::string duOut = scratch.File("du.txt");
    const std::string d = ShellQuote(dir.Path.string());
    // Each mount: a 5 MB file with a second link to it (inode 2 on both), and a folder.
    std::string script = "set -e; for m in one two; do mkdir " + d + "/$m; mount -t tmpfs kvastra-test " + d +
                         "/$m; head -c 5000000 /dev/zero > " + d + "/$m/big; ln " + d + "/$m/big " + d +
                         "/$m/again; mkdir " + d + "/$m/sub; done; mkdir " + d + "/plain; " + ShellQuote(KVASTRA_CLI) +
                         " tree " + d + " --format ncdu -o " + ShellQuote(exported) + " 2>" +
                         ShellQuote(scratch.File("err")) + "; du -sB1 " + d + " > " + ShellQuote(duOut);
    ASSERT_EQ(RunShell("unshare -m sh -c " + ShellQuote(script)).Status, 0) << ReadBytes(scratch.File("err"));
    const long long du = std::stoll(ReadBytes(duOut));
    ASSERT_GT(du, 10000000);

    const QJsonArray root = ReadRoot(exported);
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(root.at(0).toObject().contains("dev")) << "the root's device";
    const unsigned long long rootDevice = root.at(0).toObject().value("dev").toVariant().toULongLong();
    std::set<unsigned long long> devices{rootDevice};
    for (qsizetype i = 1; i < root.size(); ++i) {
        const QJsonArray folder = root.at(i).toArray();
        const QJsonObject info = folder.at(0).toObject();
        const std::string name = info.value("name").toString().toStdString();
        if (name == "plain") {
            EXPECT_FALSE(info.contains("dev")) << "a folder on its parent's device";
            continue;
        }
        EXPECT_TRUE(info.contains("dev")) << name;
        devices.insert(info.value("dev").toVariant().toULongLong());
        for (qsizetype j = 1; j < folder.size(); ++j) {
            if (folder.at(j).isArray()) {
                EXPECT_FALSE(folder.at(j).toArray().at(0).toObject().contains("dev")) << name << "/sub";
            }
        }
    }
    EXPECT_EQ(devices.size(), 3u) << "the root's and each mount's";
    EXPECT_EQ(TNcduTotal().Of(root, 0), du);

    // ncdu's own export of what it read: the devices as ncdu took them.
    if (std::system("command -v ncdu >/dev/null 2>&1") == 0) {
        const std::string again = scratch.File("again.json");
        ASSERT_EQ(std::system(("ncdu -f " + ShellQuote(exported) + " -o " + ShellQuote(again)).c_str()), 0);
        EXPECT_EQ(TNcduTotal().Of(ReadRoot(again), 0), du);
    }
}

} // namespace
