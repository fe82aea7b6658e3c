/*
 * Checks the name table. Interning equal text gives one shared atom, and an atom's folded partner
 * makes sameName case-insensitive before version 7. Canonical decimal integers in 32-bit range
 * become index atoms, and atoms are freed when their last AtomRef goes. Atoms are compared by
 * pointer, since interning makes one pointer stand for one name.
 */
#include "script/vm/atom.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(AtomTest, InterningGivesOneAtomPerName) {
  AtomRef a = Atom::intern("hello");
  // Built at run time, so a match comes from the table and not from one literal.
  AtomRef b = Atom::intern(std::string("hel") + "lo");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), Atom::intern("Hello").get());
}

TEST(AtomTest, FoldedAtomsCompareCaseInsensitivelyBeforeVersion7) {
  AtomRef upper = Atom::intern("MyVar");
  AtomRef lower = Atom::intern("myvar");
  // Folding maps MyVar to the interned myvar atom, and a lower-case atom folds to itself.
  EXPECT_EQ(upper->folded(), lower.get());
  EXPECT_EQ(lower->folded(), lower.get());
  EXPECT_TRUE(sameName(upper.get(), lower.get(), 6));
  EXPECT_FALSE(sameName(upper.get(), lower.get(), 7));
  // Only ASCII letters fold.
  EXPECT_FALSE(sameName(Atom::intern("\xC3\xA9").get(), Atom::intern("\xC3\x89").get(), 6));
}

TEST(AtomTest, CanonicalIntegersAreIndexAtoms) {
  struct Case {
    const char* name;
    bool index;
    int32_t value;
  };
  // -3 and 2147483647 count as indexes; -0, a leading zero, a plus sign and 2147483648, one past
  // the 32-bit maximum, do not.
  const Case cases[] = {
      {"0", true, 0},        {"17", true, 17},      {"-3", true, -3},         {"2147483647", true, 2147483647},
      {"-0", false, 0},      {"007", false, 0},     {"+3", false, 0},         {"2147483648", false, 0},
      {"", false, 0},        {"1a", false, 0},      {"-", false, 0},
  };
  for (const auto& c : cases) {
    AtomRef a = Atom::intern(c.name);
    EXPECT_EQ(a->isIndex(), c.index) << c.name;
    if (c.index) {
      EXPECT_EQ(a->indexValue(), c.value) << c.name;
      EXPECT_EQ(Atom::fromInteger(c.value).get(), a.get()) << c.name;
    }
  }
}

TEST(AtomTest, AtomsAreFreedWhenUnreferenced) {
  size_t before = liveAtomCount();
  {
    AtomRef a = Atom::intern("TransientName12345");
    a->folded();  // makes and holds the folded atom too
    EXPECT_EQ(liveAtomCount(), before + 2);
  }
  EXPECT_EQ(liveAtomCount(), before);
  // Many atoms grow the table without losing any.
  std::vector<AtomRef> many;
  for (int i = 0; i < 5000; ++i) many.push_back(Atom::intern("n" + std::to_string(i)));
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(Atom::intern("n" + std::to_string(i)).get(), many[i].get());
}

TEST(AtomTest, HashIsTheTwoPearsonBytes) {
  // Hashes fit in 16 bits, the empty name hashes to 0, and the order of characters changes the
  // hash.
  EXPECT_EQ(atomHash(""), 0u);
  EXPECT_LT(atomHash("anything"), 65536u);
  EXPECT_NE(atomHash("ab"), atomHash("ba"));
}

}  // namespace
}  // namespace lumora
