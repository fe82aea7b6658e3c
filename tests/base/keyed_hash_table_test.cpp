/*
 * Tests for KeyedHashTable, a chained table of word keys and values. Its entries come from a
 * HashEntryPool that tables can share, and its hashing, comparison and release can come from a
 * KeyedHashOps. The tests cover lookups in a shared bucket, replacement, doubling at half full,
 * refused memory, the release calls made by clear and destroy, and a long random run checked
 * against std::map.
 */
#include "base/keyed_hash_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/system_heap.h"

namespace lumora {
namespace {

// Records every release so tests can see what left the table.
std::vector<std::pair<HashWord, HashWord>> gReleased;
void recordRelease(HashWord key, HashWord value) { gReleased.push_back({key, value}); }
HashWord identityHash(HashWord key) { return key; }
bool sameWord(HashWord a, HashWord b) { return a == b; }
const KeyedHashOps kRecordingOps = {identityHash, sameWord, recordRelease};

// String keys are C string pointers stored as words, hashed as h * 31 + byte.
HashWord stringHash(HashWord key) {
  HashWord h = 0;
  for (const char* s = reinterpret_cast<const char*>(key); *s; s++) h = h * 31 + uint8_t(*s);
  return h;
}
bool sameString(HashWord a, HashWord b) {
  return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0;
}
const KeyedHashOps kStringOps = {stringHash, sameString, recordRelease};

class KeyedHashTableTest : public ::testing::Test {
 protected:
  void SetUp() override { gReleased.clear(); }
  HashEntryPool entries_;
};

TEST_F(KeyedHashTableTest, InsertLookupRemove) {
  KeyedHashTable table(&entries_, 16);
  EXPECT_TRUE(table.insert(5, 50));
  EXPECT_TRUE(table.insert(21, 210));  // same bucket as 5
  HashWord value = 0;
  EXPECT_TRUE(table.lookup(5, &value));
  EXPECT_EQ(value, 50u);
  EXPECT_TRUE(table.lookup(21, &value));
  EXPECT_EQ(value, 210u);
  // 37 mod 16 is also 5, so this lookup walks the same chain and finds nothing.
  EXPECT_FALSE(table.lookup(37, &value));
  EXPECT_TRUE(table.remove(5));
  EXPECT_FALSE(table.remove(5));
  EXPECT_FALSE(table.lookup(5, &value));
  EXPECT_TRUE(table.lookup(21, &value));
  EXPECT_EQ(table.count(), 1u);
}

// The two buffers are different pointers with equal text. The second insert replaces the entry and
// releases the first key together with its old value, and a lookup by a third pointer to "name"
// finds value 2.
TEST_F(KeyedHashTableTest, ReplacingKeepsTheCountAndReleasesTheOldPair) {
  KeyedHashTable table(&entries_, 16, &kStringOps);
  std::string first = "name", second = "name";
  table.insert(HashWord(first.c_str()), 1);
  table.insert(HashWord(second.c_str()), 2);
  EXPECT_EQ(table.count(), 1u);
  ASSERT_EQ(gReleased.size(), 1u);
  EXPECT_EQ(gReleased[0].first, HashWord(first.c_str()));
  EXPECT_EQ(gReleased[0].second, 1u);
  HashWord value = 0;
  EXPECT_TRUE(table.lookup(HashWord("name"), &value));
  EXPECT_EQ(value, 2u);
}

// Seven entries keep 16 buckets. The eighth brings the count to half of 16, which doubles the
// table to 32, and every key is still found afterwards.
TEST_F(KeyedHashTableTest, GrowsWhenHalfFull) {
  KeyedHashTable table(&entries_, 16);
  for (HashWord key = 1; key <= 7; key++) table.insert(key * 16, key);
  EXPECT_EQ(table.bucketCount(), 16u);
  table.insert(8 * 16, 8);
  EXPECT_EQ(table.bucketCount(), 32u);
  for (HashWord key = 1; key <= 8; key++) {
    HashWord value = 0;
    EXPECT_TRUE(table.lookup(key * 16, &value));
    EXPECT_EQ(value, key);
  }
}

// The 128th entry reaches half of 256, but growth is refused. The insert succeeds anyway and the
// size stays, and the 129th insert retries growth, this time reaching 512.
TEST_F(KeyedHashTableTest, RefusedGrowthKeepsTheSizeAndRetriesLater) {
  KeyedHashTable table(&entries_, 256);  // bucket arrays this large come from the system heap
  for (HashWord key = 0; key < 127; key++) table.insert(key, key);
  {
    SystemHeapFailureScope refuse(0);
    EXPECT_TRUE(table.insert(127, 127));
    EXPECT_EQ(table.bucketCount(), 256u);
  }
  EXPECT_TRUE(table.insert(128, 128));
  EXPECT_EQ(table.bucketCount(), 512u);
  EXPECT_EQ(table.count(), 129u);
}

// One table asks for 0 buckets and the other has its bucket array refused. Both report 0 buckets,
// fail every insert, lookup and remove, and survive clear.
TEST_F(KeyedHashTableTest, TableWithoutBucketsFailsQuietly) {
  KeyedHashTable none(&entries_, 0);
  std::unique_ptr<KeyedHashTable> refused;
  {
    SystemHeapFailureScope refuse(0);
    refused = std::make_unique<KeyedHashTable>(&entries_, 4096);
  }
  for (KeyedHashTable* table : {&none, refused.get()}) {
    EXPECT_EQ(table->bucketCount(), 0u);
    EXPECT_FALSE(table->insert(1, 1));
    EXPECT_FALSE(table->lookup(1, nullptr));
    EXPECT_FALSE(table->remove(1));
    table->clear();
    EXPECT_EQ(table->count(), 0u);
  }
}

// The fresh pool has no chunk yet, so no entry can be had and the insert fails without counting.
TEST_F(KeyedHashTableTest, RefusedEntryFailsTheInsert) {
  HashEntryPool freshEntries;
  KeyedHashTable table(&freshEntries, 16);
  SystemHeapFailureScope refuse(0);
  EXPECT_FALSE(table.insert(1, 1));
  EXPECT_EQ(table.count(), 0u);
}

// The values 10 + 20 + ... + 100 sum to 550. clear releases all 10 pairs but keeps the buckets.
// destroy releases the one pair added later, drops the buckets and leaves the shared pool with no
// chunks.
TEST_F(KeyedHashTableTest, ForEachClearAndDestroy) {
  KeyedHashTable table(&entries_, 4, &kRecordingOps);
  for (HashWord key = 1; key <= 10; key++) table.insert(key, key * 10);
  HashWord sum = 0;
  table.forEach([](HashWord, HashWord value, void* context) { *static_cast<HashWord*>(context) += value; }, &sum);
  EXPECT_EQ(sum, 550u);

  table.clear();
  EXPECT_EQ(gReleased.size(), 10u);
  EXPECT_EQ(table.count(), 0u);
  EXPECT_GT(table.bucketCount(), 0u);
  EXPECT_TRUE(table.insert(3, 30));

  table.destroy();
  EXPECT_EQ(gReleased.size(), 11u);
  EXPECT_EQ(table.bucketCount(), 0u);
  EXPECT_EQ(entries_.chunkCount(), 0u);
}

// Starting from 2 buckets forces many doublings. Keys are drawn from 0..299 so that inserts,
// removes and lookups often hit existing keys.
TEST_F(KeyedHashTableTest, AgreesWithAnOrderedMapOverRandomOperations) {
  KeyedHashTable table(&entries_, 2);
  std::map<HashWord, HashWord> model;
  std::mt19937 random(7);
  for (int step = 0; step < 5000; step++) {
    HashWord key = random() % 300;
    switch (random() % 3) {
      case 0:
        EXPECT_TRUE(table.insert(key, step));
        model[key] = step;
        break;
      case 1:
        EXPECT_EQ(table.remove(key), model.erase(key) == 1);
        break;
      default: {
        HashWord value = 0;
        bool found = table.lookup(key, &value);
        auto it = model.find(key);
        ASSERT_EQ(found, it != model.end());
        if (found) {
          EXPECT_EQ(value, it->second);
        }
      }
    }
    ASSERT_EQ(table.count(), model.size());
  }
}

}  // namespace
}  // namespace lumora
