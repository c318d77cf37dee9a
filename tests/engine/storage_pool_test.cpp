#include "engine_fixture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine_test {
namespace {

std::string RunProbe(const char* mode) {
  const std::string command = std::string(ENGINE_LEAK_PROBE) + " " + mode;
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  EXPECT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
    output.append(buffer.data(), n);
  }
  return output;
}

TEST(LeakReport, CleanProgramPrintsNothing) { EXPECT_EQ(RunProbe("clean"), ""); }

TEST(LeakReport, LeakedNodeIsListedWithItsAllocationTrace) {
  const std::string report = RunProbe("leak");
  EXPECT_NE(report.find("Unreleased block"), std::string::npos) << report;
  EXPECT_NE(report.find(std::to_string(sizeof(FUNC_NODE)) + " bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("FUNC_LIB::F80_PARSER::NewNode"), std::string::npos) << report;
  EXPECT_NE(report.find(" main"), std::string::npos) << report;
  EXPECT_EQ(report.find("Unreleased block"), report.rfind("Unreleased block")) << report;
}

TEST(StoragePool, ReportListsLiveBlocksOldestFirstAndForgetsFreedOnes) {
  const std::string before = storage_pool::Report();
  void* a = storage_pool::Allocate(24, 8);
  void* b = storage_pool::Allocate(40, 16);
  storage_pool::Deallocate(a, 24, 8);
  const std::string report = storage_pool::Report().substr(before.size());
  EXPECT_EQ(report.find("24 bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("40 bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("#0 "), std::string::npos) << report;
  storage_pool::Deallocate(b, 40, 16);
  EXPECT_EQ(storage_pool::Report(), before);
}

TEST(StoragePool, BlocksAreAlignedAndValid) {
  for (const std::size_t alignment : {1u, 8u, 16u, 64u, 4096u}) {
    void* p = storage_pool::Allocate(100, alignment);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
    EXPECT_TRUE(storage_pool::IsLive(p));
    EXPECT_EQ(storage_pool::BlockSize(p), 100u);
    storage_pool::Deallocate(p, 100, alignment);
    EXPECT_FALSE(storage_pool::IsLive(p));
  }
  EXPECT_THROW(storage_pool::Allocate(8, 3), storage_pool::EOUT_OF_STORAGE);
}

TEST(StoragePool, ForeignAndInteriorAddressesFailValidation) {
  int onStack = 0;
  std::unique_ptr<int> onHeap = std::make_unique<int>(0);
  auto* block = static_cast<char*>(storage_pool::Allocate(64, 16));
  const void* foreign[] = {nullptr, &onStack, onHeap.get(), block + 16, block - 16,
                           reinterpret_cast<void*>(std::uintptr_t{1})};
  for (const void* p : foreign) {
    EXPECT_FALSE(storage_pool::IsLive(p)) << p;
    EXPECT_THROW(storage_pool::Validate(p), storage_pool::EINVALID_ACCESS) << p;
  }
  EXPECT_THROW(storage_pool::Deallocate(&onStack, sizeof onStack, alignof(int)),
               storage_pool::EINVALID_DEALLOCATION);
  EXPECT_THROW(storage_pool::Deallocate(block + 16, 48, 16), storage_pool::EINVALID_DEALLOCATION);
  EXPECT_THROW(storage_pool::Deallocate(block, 65, 16), storage_pool::EINVALID_DEALLOCATION);
  storage_pool::Deallocate(block, 64, 16);
}

TEST(StoragePool, DoubleFreeIsCaughtAndNamed) {
  void* p = storage_pool::Allocate(32, 16);
  storage_pool::Deallocate(p, 32, 16);
  try {
    storage_pool::Deallocate(p, 32, 16);
    FAIL() << "no error";
  } catch (const storage_pool::ESTORAGE& e) {
    EXPECT_STREQ(e.Name(), "EDOUBLE_FREE");
  }
  const std::string description = storage_pool::Describe(p);
  EXPECT_NE(description.find("freed at:"), std::string::npos) << description;
}

TEST(StoragePool, FreedBlocksAreHeldBackUntilTheLimitThenReleased) {
  storage_pool::Configure({storage_pool::MAX_TRACE_FRAMES, 4096});
  void* first = storage_pool::Allocate(100, 16);
  storage_pool::Deallocate(first, 100, 16);
  void* second = storage_pool::Allocate(100, 16);
  EXPECT_NE(second, first) << "a held-back block was reused";
  std::vector<void*> filler;
  for (int i = 0; i < 20; ++i) filler.push_back(storage_pool::Allocate(100, 16));
  for (void* p : filler) storage_pool::Deallocate(p, 100, 16);
  // `first` has been released for reuse by now; freeing it again is still caught.
  EXPECT_THROW(storage_pool::Deallocate(first, 100, 16), storage_pool::EDOUBLE_FREE);
  storage_pool::Deallocate(second, 100, 16);
  storage_pool::Configure();
}

TEST(StoragePool, HeldBackBlockKeepsItsContents) {
  auto* p = static_cast<unsigned char*>(storage_pool::Allocate(64, 16));
  for (int i = 0; i < 64; ++i) p[i] = static_cast<unsigned char>(i);
  storage_pool::Deallocate(p, 64, 16);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], i);
}

TEST_F(ENGINE, UseAfterFreeOfATreeNodeIsCaught) {
  FUNC_LIST list;
  list.Parse(std::string_view("sin(x)+1"), Dictionary);
  const FUNC_NODE* root = nullptr;
  list.ForEach([&](PARSED_FUNCTION& f, std::int32_t) {
    root = f.Tree();
    return false;
  });
  ASSERT_NE(root, nullptr);
  EXPECT_NO_THROW(Evaluate(root));
  list.Parse(std::string_view(""), Dictionary);  // releases the old trees
  EXPECT_THROW(Evaluate(root), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(FreeTree(const_cast<FUNC_NODE*>(root)), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(CloneTree(root), storage_pool::EINVALID_ACCESS);
  EXPECT_EQ(storage_pool::LiveBlocks(), BaseBlocks);
}

TEST_F(ENGINE, ForeignNodeIsNeverEvaluated) {
  FUNC_NODE onStack;
  onStack.Kind = TKCONST;
  EXPECT_THROW(Evaluate(&onStack), storage_pool::EINVALID_ACCESS);
  EXPECT_THROW(FreeTree(&onStack), storage_pool::EINVALID_ACCESS);
}

}  // namespace
}  // namespace engine_test
