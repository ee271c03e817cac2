// kvastra-cli tree --format ncdu and hard links: every link of a file with more than one,
// two links as well as three, carries its inode, its link count and "hlnkc", so that a reader
// counts the inode once; a file with one link carries none of them.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(CliTreeNcduHardLinks, EveryLinkOfAFileWithSeveralIsMarked)
{
    TTempFolder dir, scratch;
    fs::create_directories(dir.Path / "sub");
    WriteBytes(dir.File("two"), std::string(5000, 't'));
    WriteBytes(dir.File("three"), std::string(7000, 'h'));
    WriteBytes(dir.File("one"), std::string(3000, 'o'));
    fs::create_hard_link(dir.Path / "two", dir.Path / "sub/two-again");
    fs::create_hard_link(dir.Path / "three", dir.Path / "three-again");
    fs::create_hard_link(dir.Path / "three", dir.Path / "sub/three-third");
    struct stat two {
    }, three{};
    ASSERT_EQ(::stat(dir.File("two").c_str(), &two), 0);
    ASSERT_EQ(::stat(dir.File("three").c_str(), &three), 0);

    const std::string exported = scratch.File("tree.json");
    ASSERT_EQ(RunCli({"tree", "--format", "ncdu", "-o", exported, dir.Path.string()}, scratch.File("err")).Status, 0)
        << ReadBytes(scratch.File("err"));
    QJsonParseError error;
    const QJsonArray root =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadBytes(exported)), &error).array().at(3).toArray();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    std::map<std::string, QJsonObject> files; // by name, from every folder
    std::function<void(const QJsonArray&)> collect = [&](const QJsonArray& folder) {
        for (qsizetype i = 1; i < folder.size(); ++i) {
            if (folder.at(i).isArray())
                collect(folder.at(i).toArray());
            else
                files[folder.at(i).toObject().value("name").toString().toStdString()] = folder.at(i).toObject();
        }
    };
    collect(root);

    struct TCase {
        const char* Name;
        const struct stat* Inode;
        int Links;
    };
    for (const TCase& link : {TCase{"two", &two, 2}, TCase{"two-again", &two, 2}, TCase{"three", &three, 3},
                              TCase{"three-again", &three, 3}, TCase{"three-third", &three, 3}}) {
        SCOPED_TRACE(link.Name);
        ASSERT_TRUE(files.contains(link.Name));
        const QJsonObject& file = files[link.Name];
        EXPECT_EQ(file.value("ino").toVariant().toULongLong(), static_cast<unsigned long long>(link.Inode->st_ino));
        EXPECT_EQ(file.value("nlink").toInt(), link.Links);
        EXPECT_TRUE(file.value("hlnkc").toBool());
    }
    ASSERT_TRUE(files.contains("one"));
    for (const char* key : {"ino", "nlink", "hlnkc"})
        EXPECT_FALSE(files["one"].contains(key)) << key << " on a file with one link";
}

} // namespace
