// The miss list and its merge into the recompiler's text file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "exec_fixture.h"
#include "support/test_support.h"

using namespace exec_test;

namespace {

// Whether a lock on the inode given is waited for, as /proc/locks shows it:
// "N: -> FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE 0 EOF".
bool lock_is_waited_for(ino_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string inode_field = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find(" -> ") != std::string::npos && line.find(inode_field) != std::string::npos) return true;
    }
    return false;
}

class MissListTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        path = testing::TempDir() + "quorvel_misses_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        remove(path.c_str());
    }
    void TearDown() override { remove(path.c_str()); }

    void write_file(const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string read_file() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs the merge and returns what it printed.
    std::string dump(int expected_result = 0) {
        testing::internal::CaptureStderr();
        int result = exec_dump_misses(path.c_str());
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, expected_result);
        return printed;
    }
    std::string path;
};

TEST_F(MissListTest, RecordsEachSlotOnceAndNeverAnAddressWithoutSlot) {
    for (uint32_t address : {0x001000u, 0x001000u, 0x001001u, 0x100000u, 0x3C0000u, 0xD00010u, 0xC20010u,
                             0xC00010u, 0x200400u, 0x000400u}) {
        exec_record_miss(address);
    }
    EXPECT_EQ(std::vector<uint32_t>(miss_list, miss_list + miss_count),
              (std::vector<uint32_t>{0x001000, 0xC20010, 0x200400, 0x000400}));
}

TEST_F(MissListTest, MergesTheFileLineByLine) {
    write_file("0x00ab12\nAB12 followed by other words\n# a comment\n\n  1234567\nffffffffff\n" +
               std::string(63, ' ') + "C0\n");
    exec_record_miss(0x000400);
    exec_record_miss(0xC00402);
    exec_record_miss(0x00AB12);  // already listed: written once
    // The 63 blanks fill one read; the rest of that line is parsed on its own.
    EXPECT_EQ(dump(), "[exec] 3 new entry points; " + path + " now lists 6\n");
    EXPECT_EQ(read_file(), "0000C0\n000400\n00AB12\nC00402\n1234567\nFFFFFFFF\n");
}

TEST_F(MissListTest, EmptyRunWithoutFileCreatesAnEmptyFile) {
    EXPECT_EQ(dump(), "[exec] 0 new entry points; " + path + " now lists 0\n");
    FILE* file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(read_file(), "");
}

// The merged list is written beside the old one and renamed over it: a link
// to the list stays a link, the list keeps its permissions, and nothing else
// is left in the folder.
TEST_F(MissListTest, ReplacementKeepsLinkAndPermissions) {
    test_support::temp_dir dir;
    dir.write("list.txt", "000400\n");
    ASSERT_EQ(chmod(dir.file("list.txt").c_str(), 0640), 0);
    std::filesystem::create_symlink("list.txt", dir.file("link.txt"));
    path = dir.file("link.txt");
    exec_record_miss(0x000402);
    EXPECT_EQ(dump(), "[exec] 1 new entry points; " + path + " now lists 2\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(test_support::read_text(dir.file("list.txt")), "000400\n000402\n");
    struct stat info;
    ASSERT_EQ(stat(dir.file("list.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              2);
}

// The new list is written beside the old one under a short name of its own:
// a list whose name is as long as a file name can be is written as any other.
TEST_F(MissListTest, ListsWithTheLongestNamesAreWritten) {
    test_support::temp_dir dir;
    exec_record_miss(0x000400);
    for (size_t length : {249, 255}) {
        SCOPED_TRACE(length);
        path = dir.file(std::string(length, 'm'));
        EXPECT_EQ(dump(), "[exec] 1 new entry points; " + path + " now lists 1\n");
        EXPECT_EQ(read_file(), "000400\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              2);
}

// Two runs that end at the same time merge one after the other, whichever
// comes first: while one holds the lock on the list's folder (from reading
// the old list to renaming the new one), the other waits, then merges into
// the list that the first one wrote. Here the test is the first run.
TEST_F(MissListTest, MergeWaitsForTheMergeOfAnotherRun) {
    test_support::temp_dir dir;
    path = dir.file("misses.txt");
    write_file("000400\n");
    int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct stat folder_info;
    ASSERT_EQ(fstat(folder, &folder_info), 0);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);

    exec_record_miss(0x000402);
    std::atomic<bool> finished = false;
    int result = 1;
    testing::internal::CaptureStderr();
    std::thread second_run([&] {
        result = exec_dump_misses(path.c_str());
        finished = true;
    });
    bool waited = false;
    test_support::wait_until(std::chrono::seconds(60), [&] {
        waited = lock_is_waited_for(folder_info.st_ino);
        return finished || waited;
    });
    // The first run's merge, as the program writes it.
    dir.write("first-run.txt", "000400\n00F000\n");
    std::filesystem::rename(dir.file("first-run.txt"), path);
    close(folder);
    second_run.join();
    std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(waited) << "the merge did not wait for the lock on the list's folder";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(printed, "[exec] 1 new entry points; " + path + " now lists 3\n");
    EXPECT_EQ(read_file(), "000400\n000402\n00F000\n");
}

TEST_F(MissListTest, UnwritableFileIsReportedAndLeftAlone) {
    path = testing::TempDir() + "no_such_directory_for_quorvel/misses.txt";
    exec_record_miss(0x000400);
    EXPECT_EQ(dump(-1), "error: cannot write " + path + "\n");
}

}  // namespace
