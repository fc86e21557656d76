// Natives behind host names: the trampoline of host functions and methods,
// class functions (construct and cast), the proxy hooks of host objects, the
// global resolve hook that makes host names case-insensitive, and host names
// that shadow the standard globals.

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/Proxy.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <new>

#include "runtime/script_error.h"
#include "runtime/sm/realm.h"
#include "runtime/sm/value.h"

namespace leafcast::sm {
namespace {

// Reference objects that host proxies point at. Slot 0 holds the host instance pointer and slot 1
// the TfsClassVariable it is seen through. A ref is recognised by comparing its class with this
// object's address. It has no class ops, so collecting a ref frees neither pointer.
const JSClass kHostRefClass = {
    "HostObject", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr, nullptr, nullptr, nullptr};

enum RefSlot { kRefObject = 0, kRefClass = 1 };

// Precondition: `ref` is of kHostRefClass. Callers check this through RefAndKey or HostHandleOf,
// or hold a ref they made.
void* RefObject(JSObject* ref) { return JS::GetReservedSlot(ref, kRefObject).toPrivate(); }
const TfsClassVariable* RefClass(JSObject* ref) {
  return static_cast<const TfsClassVariable*>(JS::GetReservedSlot(ref, kRefClass).toPrivate());
}

// Walks the ancestor chain by name until a class declares `name`. Example: B with ancestor A,
// member only in A, is found at depth 1. An unknown ancestor ends the walk with null, and the cap
// of 32 steps ends a looping chain the same way.
const TfsClassVariable::Member* FindMember(JsRealm& realm, const TfsClassVariable* klass,
                                           TextView name) {
  for (int depth = 0; klass && depth < 32; ++depth) {
    if (const auto* m = klass->FindMember(name)) return m;
    if (klass->Ancestor().empty()) break;
    klass = realm.FindClass(klass->Ancestor());
  }
  return nullptr;
}

// Same walk as FindMember. The nearest class on the chain that has a default property wins.
const HostDefaultProperty* FirstDefault(JsRealm& realm, const TfsClassVariable* klass) {
  for (int depth = 0; klass && depth < 32; ++depth) {
    if (const auto* p = klass->FirstDefaultProperty()) return p;
    if (klass->Ancestor().empty()) break;
    klass = realm.FindClass(klass->Ancestor());
  }
  return nullptr;
}

// Nothing may leave a native as a C++ exception: it would cross the engine's
// frames and end the process. One that escapes becomes a script error.
template <JSNative Body>
bool Guarded(JSContext* cx, unsigned argc, JS::Value* vp) {
  try {
    return Body(cx, argc, vp);
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
  } catch (const std::exception& e) {
    JS_ReportErrorUTF8(cx, "%s", e.what());
  } catch (...) {
    JS_ReportErrorASCII(cx, "unknown error in a host function");
  }
  // Any caught exception has been reported, so false here leaves a pending script error.
  return false;
}

// A property key that reads as an integer index ("0", "-3") becomes one.
std::optional<int32_t> IndexKey(TextView key) {
  // At most 10 characters, so the digits cannot overflow int64 before the range check.
  if (key.empty() || key.size() > 10) return std::nullopt;
  size_t i = key[0] == u'-' ? 1 : 0;
  // Rejects a lone "-" and leading zeros such as "007" or "-05". "0" and "-0" both pass and give
  // 0.
  if (i == key.size() || (key[i] == u'0' && key.size() > i + 1)) return std::nullopt;
  int64_t value = 0;
  for (; i < key.size(); ++i) {
    if (key[i] < u'0' || key[i] > u'9') return std::nullopt;
    value = value * 10 + (key[i] - u'0');
  }
  if (key[0] == u'-') value = -value;
  // "2147483647" passes, "9999999999" fits in the 10-character limit but is refused here.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Runs a host event and turns its exceptions into script errors.
template <typename Fn>
bool RunEvent(JsRealm& realm, Fn&& fn) {
  // While a stop is requested, no script error is thrown. Returning false with nothing pending
  // then ends the script without a catchable exception.
  try {
    fn();
  } catch (const ScriptError& e) {
    if (!realm.StopRequested()) realm.ThrowHostError(e.message());
    return false;
  } catch (const std::exception& e) {
    if (!realm.StopRequested()) realm.ThrowHostError(Utf8ToText(e.what()));
    return false;
  } catch (...) {
    if (!realm.StopRequested()) realm.ThrowHostError(u"unknown error in a host function");
    return false;
  }
  // Even an event that finished normally reports failure if a stop arrived while it ran.
  return !realm.StopRequested();
}

// Builds the parameter list as long as the longer of the declared and the passed lists, so extra
// arguments are kept. Missing or undefined arguments take the declared default and otherwise stay
// an empty Variant. Example: declared (a, b=5), called f(1, undefined, 3), gives [1, 5, 3].
bool InvokeHost(JSContext* cx, JsRealm& realm, const JS::CallArgs& args, const HostMethod& m,
                void* instance, const TfsClassVariable* klass) {
  if (realm.StopRequested()) return false;
  const auto& declared = m.proto.params;
  std::vector<Variant> params(std::max<size_t>(declared.size(), args.length()));
  for (size_t i = 0; i < params.size(); ++i) {
    if (i < args.length() && !args[i].isUndefined()) {
      if (!JsToVariant(cx, args[i], &params[i])) return false;
    } else if (i < declared.size() && declared[i].has_default) {
      params[i] = declared[i].default_value;
    }
  }
  // The declared count goes along separately because `params` may be longer than the declaration.
  TfsMethodCall call(std::move(params), static_cast<int>(declared.size()));
  Variant result;
  const Text& class_name = klass ? klass->Name() : Text();
  if (!RunEvent(realm, [&] { result = m.event(instance, class_name, m.upper_name, call); })) {
    return false;
  }
  // For methods with var parameters, an array of every declared parameter's value after the event
  // is stored in the global __varout.
  if (m.has_var) {
    JS::RootedObject array(cx);
    JS::RootedValue item(cx);
    JS::RootedObject out(cx, JS::NewArrayObject(cx, declared.size()));
    if (!out) return false;
    for (size_t i = 0; i < declared.size(); ++i) {
      if (!VariantToJs(cx, realm, call.GetVParam(static_cast<int>(i)), &item)) return false;
      if (!JS_SetElement(cx, out, static_cast<uint32_t>(i), item)) return false;
      bool is_array = false;
      // A caller's array is updated only when all of these hold: the parameter is var, the event
      // wrote it, a JS array was passed at that position, and its new value is an array.
      if (!m.var_flags[i] || !call.Written(static_cast<int>(i)) || i >= args.length() ||
          !args[i].isObject() || !call.GetVParam(static_cast<int>(i)).IsArray()) {
        continue;
      }
      array = &args[i].toObject();
      if (!JS::IsArrayObject(cx, array, &is_array)) return false;
      if (!is_array) continue;
      // The caller's array changes in place: the JS dialect has no other way
      // to pass a variable by reference.
      const auto& items = call.GetVParam(static_cast<int>(i)).Array();
      // Setting the length first truncates or extends the caller's array so it ends with exactly
      // the new items.
      if (!JS::SetArrayLength(cx, array, static_cast<uint32_t>(items.size()))) return false;
      for (size_t k = 0; k < items.size(); ++k) {
        if (!VariantToJs(cx, realm, items[k], &item)) return false;
        if (!JS_SetElement(cx, array, static_cast<uint32_t>(k), item)) return false;
      }
    }
    JS::RootedObject global(cx, realm.global());
    JS::RootedValue out_value(cx, JS::ObjectValue(*out));
    if (!JS_SetProperty(cx, global, "__varout", out_value)) return false;
  }
  // A procedure yields undefined whatever its event returned.
  if (m.proto.kind == PrototypeKind::kProcedure) {
    args.rval().setUndefined();
    return true;
  }
  // An object returned without a class name takes the class it was reached through, which for a
  // constructor is the class being built.
  if (klass && result.Is<ObjectHandle>() && result.Get<ObjectHandle>().class_name.empty()) {
    ObjectHandle handle = result.Get<ObjectHandle>();
    handle.class_name = klass->Name();
    result = Variant(std::move(handle));
  }
  return VariantToJs(cx, realm, result, args.rval());
}

// Slot 0 holds the HostMethod pointer that DefineHostFunction stored. There is no instance or
// class, so the event sees a null instance and an empty class name.
bool HostFunctionNativeBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const auto* m =
      static_cast<const HostMethod*>(js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
  return InvokeHost(cx, *JsRealm::Current(cx), args, *m, nullptr, nullptr);
}
constexpr JSNative HostFunctionNative = Guarded<HostFunctionNativeBody>;

// Bound methods come from ProxyGet. Slot 1 holds the ref, so the function keeps it reachable and
// calls with the ref's instance and class.
bool HostMethodNativeBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const auto* m =
      static_cast<const HostMethod*>(js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
  JSObject* ref = &js::GetFunctionNativeReserved(&args.callee(), 1).toObject();
  return InvokeHost(cx, *JsRealm::Current(cx), args, *m, RefObject(ref), RefClass(ref));
}
constexpr JSNative HostMethodNative = Guarded<HostMethodNativeBody>;

// `new C(...)` runs the class's constructor. A plain `C(x)` call casts instead.
bool HostClassNativeBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const auto* klass = static_cast<const TfsClassVariable*>(
      js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
  JsRealm& realm = *JsRealm::Current(cx);
  std::string name = TextToUtf8(klass->Name());
  if (args.isConstructing()) {
    if (!klass->Constructor()) {
      JS_ReportErrorUTF8(cx, "class %s has no constructor", name.c_str());
      return false;
    }
    if (!InvokeHost(cx, realm, args, *klass->Constructor(), nullptr, klass)) return false;
    // A constructor whose event returns anything but an object fails here, even though InvokeHost
    // succeeded.
    if (!args.rval().isObject()) {
      JS_ReportErrorUTF8(cx, "the constructor of %s made no object", name.c_str());
      return false;
    }
    return true;
  }
  // A call casts: the same host object seen through this class.
  if (args.length() == 0 || args[0].isNullOrUndefined()) {
    args.rval().setNull();
    return true;
  }
  std::optional<ObjectHandle> handle;
  // Only proxies over a host ref yield a handle. Other objects give the error below.
  if (args[0].isObject()) handle = HostHandleOf(&args[0].toObject());
  if (!handle) {
    JS_ReportErrorUTF8(cx, "%s(...) needs a host object", name.c_str());
    return false;
  }
  // Only the class name changes. The instance pointer is reused as is, and a new proxy is made
  // through WrapObject.
  handle->class_name = klass->Name();
  return realm.WrapObject(*handle, args.rval());
}
constexpr JSNative HostClassNative = Guarded<HostClassNativeBody>;

// Checks that argument 0 is a host ref and that an argument exists at `key_at`. The key goes
// through ToString, so a numeric key 3 arrives as "3".
bool RefAndKey(JSContext* cx, const JS::CallArgs& args, size_t key_at, JSObject** ref, Text* key) {
  if (args.length() <= key_at || !args[0].isObject() ||
      JS::GetClass(&args[0].toObject()) != &kHostRefClass) {
    JS_ReportErrorASCII(cx, "bad host object access");
    return false;
  }
  *ref = &args[0].toObject();
  JSString* str = JS::ToString(cx, args[key_at]);
  if (!str) return false;
  *key = StringToText(cx, str);
  return true;
}

// A string index that reads as an integer becomes an integer Variant, otherwise it stays text.
// Non-string indexes are converted as values. A write adds the assigned value as a second
// parameter, while the declared count stays 1.
bool CallIndexed(JSContext* cx, JsRealm& realm, JSObject* ref, const HostDefaultProperty& p,
                 JS::HandleValue index_value, const JS::Value* assigned,
                 JS::MutableHandleValue out) {
  Variant index;
  if (index_value.isString()) {
    Text key = StringToText(cx, index_value.toString());
    auto as_int = IndexKey(key);
    index = as_int ? Variant(*as_int) : Variant(std::move(key));
  } else if (!JsToVariant(cx, index_value, &index)) {
    return false;
  }
  std::vector<Variant> params{std::move(index)};
  if (assigned) {
    JS::RootedValue value(cx, *assigned);
    Variant v;
    if (!JsToVariant(cx, value, &v)) return false;
    params.push_back(std::move(v));
  }
  TfsMethodCall call(std::move(params), 1);
  Variant result;
  void* instance = RefObject(ref);
  const Text& class_name = RefClass(ref)->Name();
  // The host name passed to the event decides read versus write: set_name for an assignment,
  // get_name otherwise.
  const Text& name = assigned ? p.set_name : p.get_name;
  if (!RunEvent(realm, [&] { result = p.event(instance, class_name, name, call); })) return false;
  // A write returns undefined, not the event's result.
  if (assigned) {
    out.setUndefined();
    return true;
  }
  return VariantToJs(cx, realm, result, out);
}

// hget(ref, key): a member's value, a bound method, or an indexer.
bool ProxyGetBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Lookup order is property, then method, then named indexer, then the default indexer for
  // integer-like keys. Any other name yields undefined instead of an error.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JSObject* raw_ref = nullptr;
  Text key;
  if (!RefAndKey(cx, args, 1, &raw_ref, &key)) return false;
  JS::RootedObject ref(cx, raw_ref);
  JsRealm& realm = *JsRealm::Current(cx);
  const TfsClassVariable* klass = RefClass(ref);
  const auto* member = FindMember(realm, klass, key);
  if (member && member->property) {
    Variant value;
    const auto& p = *member->property;
    void* instance = RefObject(ref);
    if (!RunEvent(realm, [&] { value = p.getter(instance, klass->Name(), p.upper_name); })) {
      return false;
    }
    return VariantToJs(cx, realm, value, args.rval());
  }
  if (member && member->method) {
    std::string name = TextToUtf8(member->method->proto.name);
    // Each read of a method name makes a fresh bound function object.
    JSFunction* fn = js::NewFunctionWithReserved(
        cx, HostMethodNative, static_cast<unsigned>(member->method->proto.params.size()), 0,
        name.c_str());
    if (!fn) return false;
    JSObject* fn_obj = JS_GetFunctionObject(fn);
    js::SetFunctionNativeReserved(fn_obj, 0,
                                  JS::PrivateValue(const_cast<HostMethod*>(member->method.get())));
    js::SetFunctionNativeReserved(fn_obj, 1, JS::ObjectValue(*ref));
    args.rval().setObject(*fn_obj);
    return true;
  }
  if (member && member->indexed) {
    // A named indexed property gives an indexer object made by the realm from the ref and the
    // property name, not a value.
    JS::RootedString name(cx, TextToString(cx, member->indexed->name));
    return name && realm.MakeIndexer(ref, name, args.rval());
  }
  const auto* fallback = FirstDefault(realm, klass);
  // Only integer-like keys such as "0" or "-3" reach the default indexer. The original key value
  // (args[1]) is what gets passed on.
  if (fallback && IndexKey(key)) {
    return CallIndexed(cx, realm, ref, *fallback, args[1], nullptr, args.rval());
  }
  args.rval().setUndefined();
  return true;
}
constexpr JSNative ProxyGet = Guarded<ProxyGetBody>;

// hset(ref, key, value)
bool ProxySetBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JSObject* raw_ref = nullptr;
  Text key;
  if (!RefAndKey(cx, args, 1, &raw_ref, &key)) return false;
  JS::RootedObject ref(cx, raw_ref);
  JsRealm& realm = *JsRealm::Current(cx);
  const TfsClassVariable* klass = RefClass(ref);
  std::string class_name = TextToUtf8(klass->Name());
  std::string key_utf8 = TextToUtf8(key);
  const auto* member = FindMember(realm, klass, key);
  // Every path that succeeds returns undefined, whatever the setter does.
  args.rval().setUndefined();
  if (member && member->property) {
    const auto& p = *member->property;
    // A property without a setter is read-only, and assigning to it is a script error, not a
    // silent no-op.
    if (!p.setter) {
      JS_ReportErrorUTF8(cx, "%s.%s is read-only", class_name.c_str(), key_utf8.c_str());
      return false;
    }
    Variant value;
    if (!JsToVariant(cx, args.get(2), &value)) return false;
    void* instance = RefObject(ref);
    return RunEvent(realm, [&] { p.setter(instance, klass->Name(), p.upper_name, value); });
  }
  const auto* fallback = FirstDefault(realm, klass);
  // The default indexer serves only keys that match no member. Assigning to a method or a named
  // indexer name reports "cannot be assigned".
  if (!member && fallback && IndexKey(key)) {
    JS::RootedValue out(cx);
    JS::Value assigned = args.get(2);
    return CallIndexed(cx, realm, ref, *fallback, args[1], &assigned, &out);
  }
  if (member) {
    JS_ReportErrorUTF8(cx, "%s.%s cannot be assigned", class_name.c_str(), key_utf8.c_str());
  } else {
    JS_ReportErrorUTF8(cx, "%s has no member %s", class_name.c_str(), key_utf8.c_str());
  }
  return false;
}
constexpr JSNative ProxySet = Guarded<ProxySetBody>;

// hhas(ref, key)
bool ProxyHasBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JSObject* ref = nullptr;
  Text key;
  if (!RefAndKey(cx, args, 1, &ref, &key)) return false;
  // Only member names count. Integer keys served by the default indexer report false.
  args.rval().setBoolean(FindMember(*JsRealm::Current(cx), RefClass(ref), key) != nullptr);
  return true;
}
constexpr JSNative ProxyHas = Guarded<ProxyHasBody>;

// hidx(ref, name, index[, value]): an indexed property read or write.
bool ProxyIndexBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JSObject* raw_ref = nullptr;
  Text name;
  if (!RefAndKey(cx, args, 1, &raw_ref, &name)) return false;
  JS::RootedObject ref(cx, raw_ref);
  JsRealm& realm = *JsRealm::Current(cx);
  const auto* member = FindMember(realm, RefClass(ref), name);
  if (!member || !member->indexed) {
    JS_ReportErrorASCII(cx, "no such indexed property");
    return false;
  }
  JS::RootedValue index(cx, args.get(2));
  // Four or more arguments mean a write. A missing index argument reads as undefined through
  // args.get.
  if (args.length() >= 4) {
    JS::Value assigned = args[3];
    return CallIndexed(cx, realm, ref, *member->indexed, index, &assigned, args.rval());
  }
  return CallIndexed(cx, realm, ref, *member->indexed, index, nullptr, args.rval());
}
constexpr JSNative ProxyIndex = Guarded<ProxyIndexBody>;

// hname(ref): the class name, for the text form of a host object.
bool ProxyNameBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JSObject* ref = nullptr;
  Text ignored;
  // Key position 0 only checks the ref. Its string form is discarded.
  if (!RefAndKey(cx, args, 0, &ref, &ignored)) return false;
  JSString* str = TextToString(cx, RefClass(ref)->Name());
  if (!str) return false;
  args.rval().setString(str);
  return true;
}
constexpr JSNative ProxyName = Guarded<ProxyNameBody>;

// Getter and setter of a variable reached through another spelling.
bool AliasGetBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Slot 0 holds the canonical spelling. The alias reads the global property of that name, so it
  // always sees the current value.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString name(cx, js::GetFunctionNativeReserved(&args.callee(), 0).toString());
  JS::RootedId id(cx);
  JS::RootedObject global(cx, JsRealm::Current(cx)->global());
  return JS_StringToId(cx, name, &id) && JS_GetPropertyById(cx, global, id, args.rval());
}
constexpr JSNative AliasGet = Guarded<AliasGetBody>;

bool AliasSetBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString name(cx, js::GetFunctionNativeReserved(&args.callee(), 0).toString());
  JS::RootedId id(cx);
  JS::RootedObject global(cx, JsRealm::Current(cx)->global());
  args.rval().setUndefined();
  // Writes go to the canonical global, so both spellings share one variable.
  return JS_StringToId(cx, name, &id) && JS_SetPropertyById(cx, global, id, args.get(0));
}
constexpr JSNative AliasSet = Guarded<AliasSetBody>;

JSObject* AliasFunction(JSContext* cx, JSNative native, JS::HandleString canonical) {
  // The setter declares one argument, the getter none. No name is given to either function.
  JSFunction* fn = js::NewFunctionWithReserved(cx, native, native == AliasSet ? 1 : 0, 0, nullptr);
  if (!fn) return nullptr;
  JSObject* obj = JS_GetFunctionObject(fn);
  js::SetFunctionNativeReserved(obj, 0, JS::StringValue(canonical));
  return obj;
}

// __gu(name): a global unit variable's value when its script last ran.
bool GlobalUnitValueBody(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Yields undefined when there is no parent record, when the argument is missing or not a string,
  // or when the name is not recorded.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsRealm& realm = *JsRealm::Current(cx);
  args.rval().setUndefined();
  const auto* record = realm.ParentRecordData();
  if (!record || args.length() == 0 || !args[0].isString()) return true;
  auto it = record->values.find(StringToText(cx, args[0].toString()));
  if (it == record->values.end()) return true;
  return VariantToJs(cx, realm, it->second, args.rval());
}
constexpr JSNative GlobalUnitValue = Guarded<GlobalUnitValueBody>;

// An entry's canonical spelling is taken in a fixed order: method, class, value, object, then type
// name.
Text CanonicalName(const HostRegistry::Entry& e) {
  if (e.method) return e.method->proto.name;
  if (e.klass) return e.klass->Name();
  if (e.value) return e.value->name;
  if (e.object) return e.object_name;
  return e.type_name;
}

// The function behind a host method or class, under `id`.
bool DefineHostFunction(JSContext* cx, JsRealm& realm, JS::HandleObject obj, JS::HandleId id,
                        const HostRegistry::Entry& entry) {
  // The entry is handed to the realm's Keep before its raw pointer goes into slot 0 of the new
  // function.
  JSFunction* fn = nullptr;
  if (entry.method) {
    realm.Keep(entry.method);
    fn = js::NewFunctionByIdWithReserved(
        cx, HostFunctionNative, static_cast<unsigned>(entry.method->proto.params.size()), 0, id);
    if (!fn) return false;
    js::SetFunctionNativeReserved(JS_GetFunctionObject(fn), 0,
                                  JS::PrivateValue(const_cast<HostMethod*>(entry.method.get())));
  } else {
    // Any entry without a method is treated as a class. Callers pass only entries that have one of
    // the two.
    realm.Keep(entry.klass);
    // JSFUN_CONSTRUCTOR lets the function be used with `new`, which HostClassNative tells apart
    // from a plain call.
    fn = js::NewFunctionByIdWithReserved(cx, HostClassNative, 1, JSFUN_CONSTRUCTOR, id);
    if (!fn) return false;
    js::SetFunctionNativeReserved(JS_GetFunctionObject(fn), 0, JS::PrivateValue(entry.klass.get()));
  }
  JS::RootedValue value(cx, JS::ObjectValue(*JS_GetFunctionObject(fn)));
  // Flags 0: the property is neither enumerable nor read-only.
  return JS_DefinePropertyById(cx, obj, id, value, 0);
}

}  // namespace

const JSClass* HostRefClass() { return &kHostRefClass; }

// Recognises host objects only as proxies whose target is a host ref.
std::optional<ObjectHandle> HostHandleOf(JSObject* obj) {
  if (!js::IsProxy(obj)) return std::nullopt;
  JSObject* target = js::GetProxyTargetObject(obj);
  if (!target || JS::GetClass(target) != &kHostRefClass) return std::nullopt;
  return ObjectHandle{RefObject(target), RefClass(target)->Name()};
}

// Counts global host functions and class functions only. Methods bound through ProxyGet use
// HostMethodNative and are not included.
bool IsHostFunction(JSObject* fn) {
  return JS_IsNativeFunction(fn, HostFunctionNative) || JS_IsNativeFunction(fn, HostClassNative);
}

bool DefineHostNatives(JSContext* cx, JS::HandleObject global,
                       JS::MutableHandleValueVector natives) {
  // The natives are appended in this order (get, set, has, index, name), so whoever reads
  // `natives` depends on these positions. Each number is the function's declared arity.
  const std::pair<JSNative, unsigned> list[] = {
      {ProxyGet, 2}, {ProxySet, 3}, {ProxyHas, 2}, {ProxyIndex, 4}, {ProxyName, 1}};
  for (const auto& [native, nargs] : list) {
    JSFunction* fn = JS_NewFunction(cx, native, nargs, 0, nullptr);
    if (!fn || !natives.append(JS::ObjectValue(*JS_GetFunctionObject(fn)))) return false;
  }
  return JS_DefineFunction(cx, global, "__gu", GlobalUnitValue, 1, 0) != nullptr;
}

namespace {

// Standard classes are resolved first and take precedence. Otherwise the name is looked up among
// host entries, and a spelling that differs from the canonical one gets its own property.
bool ResolveGlobalBody(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolved) {
  *resolved = false;
  if (!JS_ResolveStandardClass(cx, obj, id, resolved)) return false;
  if (*resolved || !id.isString()) return true;
  JsRealm* realm = JsRealm::OfObject(obj);
  if (!realm) return true;
  Text name = StringToText(cx, id.toString());
  const auto* entry = realm->owner().FindHost(name);
  if (!entry || !(entry->method || entry->klass || entry->value || entry->object)) return true;
  Text canonical = CanonicalName(*entry);
  if (name != canonical) {
    JS::RootedString canonical_str(cx, TextToString(cx, canonical));
    if (!canonical_str) return false;
    // A mutable host value gets a forwarding accessor pair, so reads and writes reach the
    // canonical variable.
    if (entry->value && !entry->value->is_const) {
      JS::RootedObject getter(cx, AliasFunction(cx, AliasGet, canonical_str));
      JS::RootedObject setter(cx, AliasFunction(cx, AliasSet, canonical_str));
      if (!getter || !setter) return false;
      if (!JS_DefinePropertyById(cx, obj, id, getter, setter, 0)) return false;
    } else {
      // Other entries get a read-only copy of the canonical property's value, taken at resolve
      // time. Example: resolving "WriteLn" for canonical "writeln" copies the current writeln
      // function.
      JS::RootedId canonical_id(cx);
      JS::RootedValue value(cx);
      if (!JS_StringToId(cx, canonical_str, &canonical_id) ||
          !JS_GetPropertyById(cx, obj, canonical_id, &value) ||
          !JS_DefinePropertyById(cx, obj, id, value, JSPROP_READONLY)) {
        return false;
      }
    }
    *resolved = true;
    return true;
  }
  // Values and objects under their canonical spelling are left for the global's setup.
  if (!entry->method && !entry->klass) return true;  // defined when the global is made
  if (!DefineHostFunction(cx, *realm, obj, id, *entry)) return false;
  *resolved = true;
  return true;
}

}  // namespace

// Only std::bad_alloc and other std::exception types are turned into script errors here.
bool ResolveGlobal(JSContext* cx, JS::HandleObject obj, JS::HandleId id, bool* resolved) {
  try {
    return ResolveGlobalBody(cx, obj, id, resolved);
  } catch (const std::bad_alloc&) {
    JS_ReportOutOfMemory(cx);
  } catch (const std::exception& e) {
    JS_ReportErrorUTF8(cx, "%s", e.what());
  }
  return false;
}

bool DefineHostShadows(JSContext* cx, JsRealm& realm, JS::HandleObject global) {
  // Listing the standard names resolves none of them. A standard class that
  // is initialised later leaves a name that is already defined alone, so the
  // host function stays, also for the functions a class brings along (String
  // brings escape, Number parseInt).
  JS::RootedIdVector ids(cx);
  // Passing false lists the standard names without resolving them, which the comment above relies
  // on.
  if (!JS_NewEnumerateStandardClassesIncludingResolved(cx, global, &ids, false)) return false;
  JS::RootedId id(cx);
  for (size_t i = 0; i < ids.length(); ++i) {
    id = ids[i];
    if (!id.isString()) continue;
    Text name = StringToText(cx, id.toString());
    // Values the engine itself relies on are never replaced.
    if (name == u"undefined" || name == u"NaN" || name == u"Infinity" || name == u"globalThis") {
      continue;
    }
    const auto* entry = realm.owner().FindHost(name);
    // Only methods and classes shadow standard names. Host values and objects never do.
    if (!entry || !(entry->method || entry->klass)) continue;
    if (!DefineHostFunction(cx, realm, global, id, *entry)) return false;
  }
  return true;
}

}  // namespace leafcast::sm
