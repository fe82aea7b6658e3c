// XML documents: what the tree builder makes of texts (status and the text
// written back), the tree operations and their refusals, namespaces, and
// documents too big or too deep for a naive reader.
#include <gtest/gtest.h>

#include <string>

#include "script/lib/xml/xml_node.h"
#include "format/xml_tokenizer.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;

// Each Doc owns its own ScriptEnv, so parse reads the version from that runtime. The parsed tree
// hangs under node, whose doc record keeps the status and the declarations.
struct Doc {
  ScriptEnv env;
  ScriptValue object;
  XmlNode* node;
  explicit Doc(int version = 7) : env(version) {
    object = env.obj();
    node = XmlNode::attach(object.asObject(), XmlNode::kElement, true);
  }
  // Returns the status code that the document also stores. limits is default-constructed unless a
  // test narrows it, as the node-count test does.
  int parse(std::string_view text, bool ignoreWhite = false, XmlLimits limits = {}) {
    XmlTextRules rules;
    rules.version = env.rt.version();
    return parseXmlDocument(env.rt, object.asObject(), text, ignoreWhite, rules, limits);
  }
  std::string text() { return serializeXml(env.rt, *node); }
  // at() throws on a bad index, so a tree of the wrong shape fails the test instead of reading
  // past the list.
  XmlNode& child(XmlNode& parent, size_t i) { return *XmlNode::of(parent.children.at(i)); }
};

struct ParseCase {
  const char* name;
  const char* text;
  int version;
  bool ignoreWhite;
  int status;
  const char* written;
};

// Lets gtest print a case by its name instead of dumping its fields, some of which hold raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class XmlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlParse, GivesTheStatusAndWritesTheTreeBack) {
  const ParseCase& c = GetParam();
  Doc doc(c.version);
  EXPECT_EQ(doc.parse(c.text, c.ignoreWhite), c.status);
  EXPECT_EQ(doc.node->doc->status, c.status);
  EXPECT_EQ(doc.text(), c.written);
}

// Each row gives the text, version, ignoreWhite flag, expected status and the text the tree writes
// back. Status 0 is success, and each negative code marks one kind of fault. A failed parse still
// keeps the nodes built so far and closes open elements, as the -9 rows show. Predefined entity
// names match in any case, while unknown or unterminated references stay as text and are escaped
// again when written.
const ParseCase kParseCases[] = {
    {"nested", "<a><b>x</b><c/></a>", 7, false, 0, "<a><b>x</b><c /></a>"},
    {"attributes_in_source_order", "<a x=\"1\" y='2'/>", 7, false, 0, "<a x=\"1\" y=\"2\" />"},
    {"unclosed_element", "<a><b>", 7, false, -9, "<a><b /></a>"},
    {"stray_end_tag", "</a>", 7, false, -10, ""},
    {"end_tag_of_the_parent", "<a><b></a>", 7, false, -9, "<a><b /></a>"},
    {"end_tag_of_nothing_open", "<a><b></c></b></a>", 7, false, -10, "<a><b /></a>"},
    {"attribute_past_the_end", "<a x=\"1", 7, false, -8, ""},
    {"line_break_in_attribute_v6", "<a x=\"1\n2\"/>", 6, false, -8, ""},
    {"line_break_in_attribute_v7", "<a x=\"1\n2\"/>", 7, false, 0, "<a x=\"1\n2\" />"},
    {"white_space_kept", "<a> <b> t </b>\n</a>", 7, false, 0, "<a> <b> t </b>\n</a>"},
    {"white_space_ignored", "<a> <b> t </b>\n</a>", 7, true, 0, "<a><b> t </b></a>"},
    {"white_space_at_the_end_v6", "<a/> \n", 6, true, 0, "<a />"},
    {"entities", "<a>&AMP;&lt;&Gt;&quot;&apos;&#65;&#x41;&foo;&amp</a>", 7, false, 0,
     "<a>&amp;&lt;&gt;&quot;&apos;AA&amp;foo;&amp;amp</a>"},
    {"entities_in_attributes", "<a v=\"&lt;&#x41;\"/>", 7, false, 0, "<a v=\"&lt;A\" />"},
    {"cdata_escaped_when_written", "<a><![CDATA[<b>&]]></a>", 7, false, 0, "<a>&lt;b&gt;&amp;</a>"},
    {"declarations_written_first", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 7, false, 0,
     "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a />"},
    {"comment_skipped", "<a><!-- <b> --></a>", 7, false, 0, "<a />"},
    {"cdata_open", "<a><![CDATA[x", 7, false, -2, "<a />"},
    {"declaration_open", "<?xml version", 7, false, -3, ""},
    {"doctype_open", "<!DOCTYPE a [<x>", 7, false, -4, ""},
    {"comment_open", "<a><!-- x", 7, false, -5, "<a />"},
    {"empty_tag_name", "<>", 7, false, -6, ""},
    {"tag_at_the_end", "<a", 7, false, -6, ""},
    {"attribute_without_value", "<a x>", 7, false, -6, ""},
    {"less_than_in_attribute", "<a x=\"<\"/>", 7, false, -6, ""},
    {"binary_garbage", "\x01\xff<\x7f\x80 \x02=\"\x03\"/>\xfe", 7, false, 0,
     "\x01\xff<\x7f\x80 \x02=\"\x03\" />\xfe"},
    {"text_only", "just text", 7, false, 0, "just text"},
    // Entities declared in the document are never expanded, so nested
    // declarations cannot blow up.
    {"declared_entities_not_expanded",
     "<!DOCTYPE l [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;\">]><l>&c;&c;</l>", 7,
     false, 0,
     "<!DOCTYPE l [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;\">]>"
     "<l>&amp;c;&amp;c;</l>"},
};

// Names each instance after its row, so row names must stay unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Texts, XmlParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocumentTest, VersionFiveSeesDeclarationsAsNodes) {
  Doc doc(5);
  // Version 5 keeps the declaration and the DOCTYPE as the first two children, of types 4 and 5,
  // ahead of the element.
  EXPECT_EQ(doc.parse("<?xml version=\"1.0\"?><!DOCTYPE a><a/>"), 0);
  ASSERT_EQ(doc.node->children.size(), 3u);
  EXPECT_EQ(doc.child(*doc.node, 0).type, 4);
  EXPECT_EQ(doc.child(*doc.node, 1).type, 5);
  // The declaration accumulates across parses; DOCTYPE is replaced.
  doc.parse("<?xml a?>");
  // The second text has no DOCTYPE, so the stored one is cleared while the new declaration text is
  // appended to the old.
  EXPECT_EQ(*doc.node->doc->xmlDecl, "<?xml version=\"1.0\"?><?xml a?>");
  EXPECT_FALSE(doc.node->doc->docTypeDecl.has_value());
}

TEST(XmlDocumentTest, AnIdAttributeNamesAPropertyOfTheDocument) {
  Doc doc;
  doc.parse("<a><b id=\"first\"/></a>");
  ScriptValue named = doc.env.get(doc.object, "first");
  XmlNode& b = doc.child(doc.child(*doc.node, 0), 0);
  // The property holds the node's own script object, and the node is marked registered.
  EXPECT_EQ(named.asObject(), b.self);
  EXPECT_TRUE(b.registered);
}

TEST(XmlDocumentTest, AppendingMovesANodeAndKeepsAChildInPlace) {
  Doc doc;
  doc.parse("<r><a/><b/><c><d/></c></r>");
  XmlNode& r = doc.child(*doc.node, 0);
  XmlNode& a = doc.child(r, 0);
  XmlNode& c = doc.child(r, 2);
  // Taken once before the moves; its length follows later changes to r's children.
  ScriptValue childNodes = xmlChildNodes(doc.env.rt, r);
  // An existing child stays where it is.
  EXPECT_FALSE(appendXmlChild(doc.env.rt, r.self, a.self));
  EXPECT_EQ(doc.text(), "<r><a /><b /><c><d /></c></r>");
  // A node of another parent moves, and childNodes follows.
  EXPECT_TRUE(appendXmlChild(doc.env.rt, c.self, a.self));
  EXPECT_EQ(doc.text(), "<r><b /><c><d /><a /></c></r>");
  EXPECT_EQ(doc.env.get(childNodes, "length").asNumber(), 2);
  // a now follows d, the earlier child of c, and is the last child.
  EXPECT_EQ(a.sibling(-1), doc.child(c, 0).self);
  EXPECT_EQ(a.sibling(1), nullptr);
  // Never into itself or a descendant.
  EXPECT_FALSE(appendXmlChild(doc.env.rt, c.self, c.self));
  EXPECT_FALSE(appendXmlChild(doc.env.rt, a.self, r.self));
  EXPECT_FALSE(insertXmlBefore(doc.env.rt, a.self, c.self, nullptr));
  // Insert before a child; remove.
  XmlNode& b = doc.child(r, 0);
  EXPECT_TRUE(insertXmlBefore(doc.env.rt, r.self, a.self, b.self));
  EXPECT_EQ(doc.text(), "<r><a /><b /><c><d /></c></r>");
  // The removed node loses its parent, and r keeps a and b.
  EXPECT_TRUE(removeXmlNode(doc.env.rt, c.self));
  EXPECT_EQ(doc.text(), "<r><a /><b /></r>");
  EXPECT_EQ(c.parentObject(), nullptr);
  EXPECT_EQ(doc.env.get(childNodes, "length").asNumber(), 2);
}

TEST(XmlDocumentTest, ClonesCopyAttributesAndDescendants) {
  Doc doc;
  doc.parse("<r k=\"v\"><a>t</a></r>");
  XmlNode& r = doc.child(*doc.node, 0);
  ScriptValue shallow = ScriptValue::object(cloneXmlNode(doc.env.rt, r, false));
  ScriptValue deep = ScriptValue::object(cloneXmlNode(doc.env.rt, r, true));
  // The shallow copy keeps the attributes but no children, the deep one copies the whole subtree,
  // and neither has a parent.
  EXPECT_EQ(serializeXml(doc.env.rt, *XmlNode::of(shallow)), "<r k=\"v\" />");
  EXPECT_EQ(serializeXml(doc.env.rt, *XmlNode::of(deep)), "<r k=\"v\"><a>t</a></r>");
  EXPECT_EQ(XmlNode::of(deep)->parentObject(), nullptr);
}

TEST(XmlDocumentTest, NamespacesAreFoundUpTheTree) {
  Doc doc;
  doc.parse("<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:a><b/></p:a></r>");
  XmlNode& a = doc.child(doc.child(*doc.node, 0), 0);
  XmlNode& b = doc.child(a, 0);
  std::string out;
  ASSERT_TRUE(xmlNamespaceForPrefix(doc.env.rt, b, "p", out));
  EXPECT_EQ(out, "urn:p");
  // The empty prefix asks for the default namespace, which the xmlns on r declares two levels up.
  ASSERT_TRUE(xmlNamespaceForPrefix(doc.env.rt, b, "", out));
  EXPECT_EQ(out, "urn:d");
  EXPECT_FALSE(xmlNamespaceForPrefix(doc.env.rt, b, "q", out));
  ASSERT_TRUE(xmlPrefixForNamespace(doc.env.rt, a, "urn:p", out));
  EXPECT_EQ(out, "p");
  ASSERT_TRUE(xmlPrefixForNamespace(doc.env.rt, a, "urn:d", out));
  // urn:d is declared without a prefix, so the prefix found is empty.
  EXPECT_EQ(out, "");
  EXPECT_EQ(xmlPrefixOf(a.name), "p");
  EXPECT_EQ(xmlLocalNameOf(a.name), "a");
}

TEST(XmlDocumentTest, DeepNestingParsesAndWritesWithoutRecursion) {
  Doc doc;
  constexpr int kDepth = 200000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  EXPECT_EQ(doc.parse(text), 0);
  // The innermost element writes as "<a />" (5 characters) and each of the other 199999 writes
  // "<a>" plus "</a>" (7), which gives 1399993 + 5 = 1399998.
  EXPECT_EQ(doc.text().size(), size_t(kDepth - 1) * 7 + 5);
  ScriptValue copy = ScriptValue::object(cloneXmlNode(doc.env.rt, *doc.node, true));
  EXPECT_NE(copy.asObject(), nullptr);
}

TEST(XmlDocumentTest, TooManyNodesStopWithTheMemoryStatus) {
  Doc doc;
  XmlLimits limits;
  limits.maxNodes = 10;
  std::string text = "<r>";
  for (int i = 0; i < 50; ++i) text += "<a/>";
  text += "</r>";
  // With ten nodes allowed, parsing stops with kXmlOutOfMemory but keeps the tree built so far.
  EXPECT_EQ(doc.parse(text, false, limits), kXmlOutOfMemory);
  // When the limit is hit, r holds nine of the fifty a elements.
  EXPECT_EQ(doc.child(*doc.node, 0).children.size(), 9u);
}

TEST(XmlTokenizerTest, CharacterCodesFollowTheTextRules) {
  XmlTextRules v5{5, false}, v6{6, false};
  // At version 5 each character reference gives raw bytes: 233 as 0xE9, 0x263A as 0x26 0x3A, and
  // &nbsp; as 0xA0. At version 6 the same references give UTF-8 sequences.
  EXPECT_EQ(decodeXmlEntities("&#233;&#x263A;&nbsp;", v5), "\xE9\x26\x3A\xA0");
  EXPECT_EQ(decodeXmlEntities("&#233;&#x263A;&nbsp;", v6), "\xC3\xA9\xE2\x98\xBA\xC2\xA0");
  // References with no digits, or with a stray letter after the digits, are left as written.
  EXPECT_EQ(decodeXmlEntities("&#;&#x;&#12a;", v6), "&#;&#x;&#12a;");
  // Only the ampersand is escaped; the byte 0xA0 passes through.
  EXPECT_EQ(escapeXmlText("\xA0&"), "\xA0&amp;");
}

}  // namespace
}  // namespace lumora
