/*
 * Registers a host class TBox over the Box struct, with a read-write property, a read-only
 * property, a default indexed property, a method and a constructor, plus a second class TOther,
 * then checks how script code reaches them. Objects reach the script as ObjectHandle values that
 * pair a pointer with a class name. The fixture's box is reached through _Box and getbox, and new
 * boxes come from the constructor, which keeps them in made. Each event casts its void* self back
 * to Box and appends to calls, so tests check both script output and the order and names of
 * events.
 */
#include <gtest/gtest.h>

#include <map>

#include "runtime/fs_script.h"

namespace leafcast {
namespace {

// A small host object with a property, a read-only property, an indexed
// property and methods, as the request and regex objects are registered.
struct Box {
  Text pattern;
  std::map<Text, Text> headers;
  int made = 0;
};

class HostClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script.AddMethod(u"procedure lg(const msg:variant='');",
                     [this](void*, const Text&, const Text&, TfsMethodCall& call) {
                       log.push_back(VariantToText(call.GetVParam(0)));
                       return Variant();
                     });
    // AddClass returns a reference to the class registration, which the following calls fill in.
    auto& cls = script.AddClass(u"TBox", u"TObject");
    cls.AddProperty(
        u"Pattern", u"string",
        [this](void* self, const Text& cls_name, const Text& name) {
          calls.push_back(cls_name + u" " + name);
          return Variant(static_cast<Box*>(self)->pattern);
        },
        [this](void* self, const Text&, const Text& name, const Variant& v) {
          calls.push_back(u"set " + name);
          static_cast<Box*>(self)->pattern = VariantToText(v);
        });
    cls.AddProperty(u"ResponseCode", u"Integer",
                    [](void*, const Text&, const Text&) { return Variant(int32_t{200}); });
    // A single event serves both reads and writes of the indexed property and tells them apart by
    // the name, which ends in .GET or .SET.
    cls.AddDefaultProperty(u"RequestHead", u"variant", u"String",
                           [this](void* self, const Text&, const Text& name, TfsMethodCall& call) {
                             calls.push_back(name);
                             auto* box = static_cast<Box*>(self);
                             Text key = VariantToText(call.GetVParam(0));
                             if (name == u"REQUESTHEAD.SET") {
                               // On a set, the value to store is read at index Count(), one past
                               // the index parameters.
                               box->headers[key] = VariantToText(call.GetVParam(call.Count()));
                               return Variant();
                             }
                             // Reads prefix an integer index with '#' while writes do not, so
                             // _box[3] stores under "3" but reads "#3", which gives the empty
                             // string in the log.
                             if (call.GetVParam(0).IsInteger()) key = u"#" + key;
                             return Variant(box->headers[key]);
                           });
    cls.AddMethod(
        u"function Match(Source:string;pattern:string=''):boolean",
        [this](void* self, const Text& cls_name, const Text& name, TfsMethodCall& call) {
          calls.push_back(cls_name + u" " + name + u" " + VariantToText(call.GetVParam(1)));
          return Variant(VariantToText(call.GetVParam(0)).find(static_cast<Box*>(self)->pattern) !=
                         Text::npos);
        });
    cls.AddConstructor(u"constructor Create(p:string='')",
                       [this](void*, const Text&, const Text& name, TfsMethodCall& call) {
                         calls.push_back(name);
                         made.push_back(std::make_unique<Box>());
                         made.back()->pattern = VariantToText(call.GetVParam(0));
                         // The handle carries an empty class name, yet who(r) later reports TBox.
                         return Variant(ObjectHandle{made.back().get(), {}});
                       });
    auto& other = script.AddClass(u"TOther", u"TObject");
    other.AddProperty(u"Name", u"string",
                      [](void*, const Text&, const Text&) { return Variant(Text(u"other")); });
    // _Box and getbox hand out the same fixture box, labelled TBox.
    script.AddObject(u"_Box", ObjectHandle{&box, u"TBox"});
    script.AddMethod(u"function getbox:variant",
                     [this](void*, const Text&, const Text&, TfsMethodCall&) {
                       return Variant(ObjectHandle{&box, u"TBox"});
                     });
    script.AddMethod(u"function who(o:variant):string",
                     [](void*, const Text&, const Text&, TfsMethodCall& call) {
                       const auto& h = call.GetVParam(0).Get<ObjectHandle>();
                       return Variant(h.class_name);
                     });
  }

  TfsRunResult Run(const char* source) {
    script.Lines = T(source);
    if (!script.Compile()) return TfsRunResult::kError;
    return script.Execute();
  }

  Box box;
  std::vector<std::unique_ptr<Box>> made;
  TfsScript script;
  std::vector<Text> log;
  std::vector<Text> calls;
};

// Property access ignores case, and the getter receives the class name and the upper-cased
// property name. 'in' reports true for a registered property, and an unknown property reads as
// undefined, which logs "". Writing the read-only property fails with a message mentioning
// read-only, writing an unknown one fails too, and rebinding _box itself does not.
TEST_F(HostClassTest, PropertiesIgnoreCaseAndReadOnlyOnesRefuseWrites) {
  box.pattern = u"ab";
  ASSERT_EQ(Run("lg(_box.pattern); _BOX.PATTERN = 'cd'; lg(_Box.Pattern);"
                "lg(_get = 1); lg(_box.responsecode + 1); lg('responsecode' in _box);"
                "lg(_box.nothing);"),
            TfsRunResult::kDone)
      << TextToUtf8(script.ErrorMsg());
  EXPECT_EQ(log, (std::vector<Text>{u"ab", u"cd", u"1", u"201", u"True", u""}));
  EXPECT_EQ(box.pattern, u"cd");
  EXPECT_EQ(calls, (std::vector<Text>{u"TBox PATTERN", u"set PATTERN", u"TBox PATTERN"}));
  EXPECT_EQ(Run("_box.ResponseCode = 5;"), TfsRunResult::kError);
  EXPECT_NE(script.ErrorMsg().find(u"read-only"), Text::npos);
  EXPECT_EQ(Run("_box.Unknown = 5;"), TfsRunResult::kError);
  EXPECT_EQ(Run("_box = 5; lg(_box.pattern)"), TfsRunResult::kDone);
}

// Bracket and call syntax both reach the default property's event, and _box[3] goes to it without
// naming it.
TEST_F(HostClassTest, IndexedPropertiesReachTheEventAsGetAndSet) {
  ASSERT_EQ(Run("_box.RequestHead['Cookie'] = 'a=1';"
                "lg(_box.requesthead['Cookie']);"
                "lg(_box.RequestHead('Cookie'));"
                "_box[3] = 'three';"
                "lg(_box[3]);"),
            TfsRunResult::kDone)
      << TextToUtf8(script.ErrorMsg());
  EXPECT_EQ(log, (std::vector<Text>{u"a=1", u"a=1", u""}));
  EXPECT_EQ(box.headers[u"Cookie"], u"a=1");
  // The set path keeps the integer index as plain "3".
  EXPECT_EQ(box.headers[u"3"], u"three");  // the index arrived as an integer
  EXPECT_EQ(calls, (std::vector<Text>{u"REQUESTHEAD.SET", u"REQUESTHEAD.GET", u"REQUESTHEAD.GET",
                                      u"REQUESTHEAD.SET", u"REQUESTHEAD.GET"}));
}

// Match receives its default '' when pattern is omitted. TOther(r) relabels the same handle, so
// who reports TOther and .name reads TOther's property, while TBox(...) casts back. TBox(null)
// logs "" and string conversion gives "[object TBox]". Casting a number fails, and new on a class
// with no constructor fails with a message about the constructor.
TEST_F(HostClassTest, MethodsConstructorsAndCasts) {
  box.pattern = u"b";
  ASSERT_EQ(Run("lg(_box.match('abc')); lg(_box.MATCH('xyz', 'p'));"
                "var r = new TBox('yz'); lg(r.Pattern); lg(r.match('xyz'));"
                "lg(who(r)); lg(who(TOther(r))); lg(TOther(getbox()).name);"
                "lg(tbox(TOther(r)).pattern); lg(TBox(null)); lg('' + r);"),
            TfsRunResult::kDone)
      << TextToUtf8(script.ErrorMsg());
  EXPECT_EQ(log, (std::vector<Text>{u"True", u"False", u"yz", u"True", u"TBox", u"TOther", u"other",
                                    u"yz", u"", u"[object TBox]"}));
  EXPECT_EQ(calls[0], u"TBox MATCH ");
  EXPECT_EQ(calls[1], u"TBox MATCH p");
  EXPECT_EQ(calls[2], u"CREATE");
  // Only new TBox('yz') builds a Box; the casts create none.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Run("TBox(5);"), TfsRunResult::kError);
  EXPECT_EQ(Run("new TOther();"), TfsRunResult::kError);
  EXPECT_NE(script.ErrorMsg().find(u"constructor"), Text::npos);
}

}  // namespace
}  // namespace leafcast
