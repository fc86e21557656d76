/*
 * Gives the thread's JavaScript context one global per owner and runs that owner's scripts in it.
 * The constructor builds the global, installs host natives and evaluates an embedded prelude whose
 * result supplies five helper functions, which are kept rooted for the realm's life. A caller then
 * uses Prepare to define host shadows and values and replay the parent record, CompileUnit to
 * compile each unit, and RunUnits to run the units and drain the job queue. ReadGlobal, FindGlobal
 * and CallFunction then look up globals by evaluating plain identifiers, and CaptureError turns
 * any failure into an ErrorInfo. The realm's private pointer leads back to this JsRealm, so static
 * engine callbacks can find it.
 */
#include "runtime/sm/realm.h"

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Object.h>
#include <js/Proxy.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <jsfriendapi.h>

#include <iterator>
#include <string_view>

#include "runtime/embedded_js.h"
#include "runtime/script_error.h"
#include "runtime/sm/value.h"

namespace leafcast::sm {
namespace {

// Standard classes are enumerated through JS_NewEnumerateStandardClasses and resolved through
// ResolveGlobal, and the global's trace hook marks what the engine keeps on the global.
const JSClassOps kGlobalOps = {
    nullptr, nullptr, nullptr, JS_NewEnumerateStandardClasses, ResolveGlobal, nullptr,
    nullptr, nullptr, nullptr, JS_GlobalObjectTraceHook};

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &kGlobalOps, nullptr, nullptr,
                              nullptr};

// Only plain identifiers are ever evaluated by name.
bool IsIdentifier(TextView name) {
  // An empty name or one that starts with a digit can never be an identifier, so the loop below
  // never sees such a name.
  if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return false;
  for (char16_t c : name) {
    bool ascii_ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                    (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
    // Any non-ASCII unit passes unless it is one of the listed space or line-separator characters.
    // A name that still is not a valid identifier then makes the evaluation throw, and every
    // caller clears that exception.
    bool wide_ok = c >= 0x80 && c != 0xA0 && c != 0xFEFF && c != 0x2028 && c != 0x2029 &&
                   c != 0x3000 && !(c >= 0x2000 && c <= 0x200A);
    if (!ascii_ok && !wide_ok) return false;
  }
  return true;
}

// What a thrown value says, without running any of the script's code (a
// toString or a getter of its own could loop for good): an error object's
// message, a primitive's text, an other object's class.
Text DescribeThrown(JSContext* cx, JS::HandleValue thrown) {
  if (thrown.isObject()) {
    JS::RootedObject obj(cx, &thrown.toObject());
    if (JSErrorReport* report = JS_ErrorFromException(cx, obj)) {
      // An error object gives its bare message, without the "uncaught exception:" prefix used for
      // the other cases.
      return report->message() ? Utf8ToText(report->message().c_str()) : Text();
    }
    // A proxy is reported as a plain Object. Every other object reports its class name as is.
    const char* class_name = js::IsProxy(obj) ? "Object" : JS::GetClass(obj)->name;
    return u"uncaught exception: [object " + Utf8ToText(class_name) + u"]";
  }
  if (thrown.isSymbol()) return u"uncaught exception: a symbol";
  // Primitives convert without calling script code.
  JSString* str = JS::ToString(cx, thrown);
  // ToString failed here, for example when out of memory. The exception is cleared so that it
  // cannot leak into the caller's next call.
  if (!str) {
    JS_ClearPendingException(cx);
    return u"unknown error";
  }
  return u"uncaught exception: " + StringToText(cx, str);
}

// The engine counts a compile error's column in code points; every other
// position counts UTF-16 units. `column` is from 1 on line `line` (from 1).
int CodePointColumnToUnits(TextView source, int line, int column) {
  size_t at = 0;
  for (int l = 1; l < line; ++l) {
    at = source.find(u'\n', at);
    // If the line lies past the end of the source, the column is returned unchanged.
    if (at == TextView::npos) return column;
    ++at;
  }
  size_t unit = at;
  int point = 1;
  for (; point < column && unit < source.size() && source[unit] != u'\n'; ++point) {
    const bool pair = unit + 1 < source.size() && source[unit] >= 0xD800 &&
                      source[unit] <= 0xDBFF && source[unit + 1] >= 0xDC00 &&
                      source[unit + 1] <= 0xDFFF;
    unit += pair ? 2 : 1;
  }
  // Code points past the end of the line count one unit each, through (column - point).
  return static_cast<int>(unit - at) + 1 + (column - point);
}

// Evaluates in whatever realm is current, so every caller enters the global's realm first. The
// text is borrowed and must outlive the call.
bool Evaluate(JSContext* cx, const char* file, TextView text, JS::MutableHandleValue out) {
  JS::CompileOptions options(cx);
  options.setFileAndLine(file, 1);
  JS::SourceText<char16_t> source;
  if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return false;
  return JS::Evaluate(cx, options, source, out);
}

}  // namespace

JsRealm::JsRealm(std::shared_ptr<JsContext> context, RealmOwner& owner)
    : context_(std::move(context)),
      owner_(owner),
      objects_(context_->cx()),
      scripts_(context_->cx()),
      values_(context_->cx()),
      unhandled_rejections_(context_->cx()) {
  JSContext* cx = this->cx();
  JS::RealmOptions options;
  JS::RootedObject global(
      cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) throw ScriptError(u"cannot create a script global");
  // Adding the global to objects_ keeps it rooted, and global_ points at that root.
  global_ = &objects_.Add(global);
  JSAutoRealm entered(cx, global);
  // With this pointer set, Current, OfObject and OnPromiseRejection can map an engine realm back
  // to this object.
  JS::SetRealmPrivate(JS::GetObjectRealmOrNull(global), this);
  last_host_error_ = &values_.Add(JS::UndefinedValue());
  // The tracker is set on the whole context. The callback itself chooses the realm from the
  // promise it gets.
  JS::SetPromiseRejectionTrackerCallback(cx, &JsRealm::OnPromiseRejection);

  JS::RootedValueVector natives(cx);
  JS::RootedValue prelude(cx);
  JS::RootedValue parts(cx);
  // The prelude evaluates to a function. It is called with the host natives and must return an
  // array that holds one function for each entry of `slots`.
  bool ok = JS_InitReflectParse(cx, global) && DefineHostNatives(cx, global, &natives);
  if (ok) {
    JS::CompileOptions compile(cx);
    compile.setFileAndLine("host", 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    const std::string_view text = EmbeddedJs("sm/host_object_prelude.js");
    ok = source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) &&
         JS::Evaluate(cx, compile, source, &prelude) &&
         JS::Call(cx, JS::UndefinedHandleValue, prelude, JS::HandleValueArray(natives), &parts);
  }
  // This order must match the order of the array the prelude returns. Example: element 2 becomes
  // decls_only_.
  JS::PersistentRooted<JSObject*>** slots[] = {&wrap_, &indexer_, &decls_only_, &decl_names_,
                                               &ref_params_};
  JS::RootedObject array(cx);
  JS::RootedValue item(cx);
  if (ok && parts.isObject()) array = &parts.toObject();
  for (size_t i = 0; ok && array && i < std::size(slots); ++i) {
    ok = JS_GetElement(cx, array, static_cast<uint32_t>(i), &item) && item.isObject();
    if (ok) *slots[i] = &objects_.Add(&item.toObject());
  }
  // A constructor that throws never runs the destructor. The private pointer is cleared here so
  // that no callback reaches this half-built object after it is gone.
  if (!ok || !array) {
    JS_ClearPendingException(cx);
    JS::SetRealmPrivate(JS::GetObjectRealmOrNull(global), nullptr);
    throw ScriptError(u"cannot set up the script global");
  }
}

JsRealm::~JsRealm() {
  // The private pointer is cleared first, so engine callbacks see no realm while the rooted lists
  // are released.
  JS::SetRealmPrivate(JS::GetObjectRealmOrNull(global()), nullptr);
  unhandled_rejections_.Clear();
  values_.Clear();
  scripts_.Clear();
  objects_.Clear();
}

JsRealm* JsRealm::Current(JSContext* cx) {
  JS::Realm* realm = JS::GetCurrentRealmOrNull(cx);
  return realm ? static_cast<JsRealm*>(JS::GetRealmPrivate(realm)) : nullptr;
}

JsRealm* JsRealm::OfObject(JSObject* obj) {
  JS::Realm* realm = JS::GetObjectRealmOrNull(obj);
  return realm ? static_cast<JsRealm*>(JS::GetRealmPrivate(realm)) : nullptr;
}

const TfsClassVariable* JsRealm::FindClass(TextView name) const {
  const auto* entry = owner_.FindHost(name);
  if (!entry || !entry->klass) return nullptr;
  // Keep is given the entry's owning pointer, while only the raw pointer is returned. WrapObject
  // stores that raw pointer in a reserved slot.
  const_cast<JsRealm*>(this)->Keep(entry->klass);
  return entry->klass.get();
}

bool JsRealm::WrapObject(const ObjectHandle& handle, JS::MutableHandleValue out) {
  JSContext* cx = this->cx();
  // A null native object becomes JavaScript null, and no class lookup is done.
  if (!handle.object) {
    out.setNull();
    return true;
  }
  const TfsClassVariable* klass = FindClass(handle.class_name);
  if (!klass) {
    std::string name = TextToUtf8(handle.class_name);
    JS_ReportErrorUTF8(cx, "no script class \"%s\" is registered", name.c_str());
    return false;
  }
  // The host ref holds the native object in slot 0 and the class in slot 1. The prelude's wrap
  // function turns this ref into the value that scripts see.
  JS::RootedObject ref(cx, JS_NewObject(cx, HostRefClass()));
  if (!ref) return false;
  JS::SetReservedSlot(ref, 0, JS::PrivateValue(handle.object));
  JS::SetReservedSlot(ref, 1, JS::PrivateValue(const_cast<TfsClassVariable*>(klass)));
  JS::RootedValue fn(cx, JS::ObjectValue(**wrap_));
  JS::RootedValueArray<1> args(cx);
  args[0].setObject(*ref);
  return JS::Call(cx, JS::UndefinedHandleValue, fn, args, out);
}

bool JsRealm::MakeIndexer(JS::HandleObject ref, JS::HandleString name, JS::MutableHandleValue out) {
  JSContext* cx = this->cx();
  // Calls the prelude's indexer function with the host ref and the property name, and its return
  // value becomes `out`.
  JS::RootedValue fn(cx, JS::ObjectValue(**indexer_));
  JS::RootedValueArray<2> args(cx);
  args[0].setObject(*ref);
  args[1].setString(name);
  return JS::Call(cx, JS::UndefinedHandleValue, fn, args, out);
}

void JsRealm::ThrowHostError(const Text& message) {
  JSContext* cx = this->cx();
  std::string utf8 = TextToUtf8(message);
  // The message is passed through "%s" so that a % in it is not read as a format directive.
  JS_ReportErrorUTF8(cx, "%s", utf8.c_str());
  JS::RootedValue exception(cx);
  if (JS_GetPendingException(cx, &exception)) {
    // The exception object and the original text are remembered so that CaptureError reports the
    // host's message word for word if this same object ends the script.
    last_host_error_->set(exception);
    last_host_message_ = message;
  }
}

void JsRealm::CaptureError(ErrorInfo* error, bool compile_error, TextView source) {
  JSContext* cx = this->cx();
  *error = ErrorInfo{};
  // No exception is pending when the engine ended the script on its own, for example when the
  // interrupt callback returned false. Out of memory is checked first, then a stop request.
  if (!JS_IsExceptionPending(cx)) {
    if (context_->OutOfMemory()) {
      error->message = u"out of memory";
    } else if (StopRequested()) {
      error->stopped = true;
    } else {
      error->message = u"the script was ended by the engine (out of memory?)";
    }
    return;
  }
  JS::ExceptionStack exception(cx);
  // Stealing takes the exception off the context, so nothing is left pending after a capture.
  if (!JS::StealPendingExceptionStack(cx, &exception)) {
    JS_ClearPendingException(cx);
    error->message = u"unknown error";
    return;
  }
  // The exception is matched by object identity, so a different error that happens to carry the
  // same text still goes through DescribeThrown.
  bool from_host = last_host_error_->isObject() && exception.exception().isObject() &&
                   &exception.exception().toObject() == &last_host_error_->toObject();
  JS::ErrorReportBuilder builder(cx);
  // NoSideEffects keeps the report builder from running script code, for the same reason
  // DescribeThrown avoids it.
  if (!builder.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects)) {
    JS_ClearPendingException(cx);
    error->message = u"unknown error";
    return;
  }
  JSErrorReport* report = builder.report();
  JS::RootedValue thrown(cx, exception.exception());
  error->message = from_host ? last_host_message_ : DescribeThrown(cx, thrown);
  if (report) {
    error->line = static_cast<int>(report->lineno);
    // Compile-error columns get +1 and are then turned from code points into UTF-16 units, as
    // traced in CodePointColumnToUnits. Any result below 1 is raised to 1.
    error->column = static_cast<int>(report->column) + (compile_error ? 1 : 0);
    if (compile_error && !source.empty()) {
      error->column = CodePointColumnToUnits(source, error->line, error->column);
    }
    if (error->column < 1) error->column = 1;
    if (report->filename) error->file = Utf8ToText(report->filename);
  }
  // Once cleared, the same object thrown again later is described like any other thrown value.
  last_host_error_->setUndefined();
}

bool JsRealm::Prepare(ErrorInfo* error) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::RootedObject global(cx, this->global());
  // Shadows come before host values, and the parent record is replayed only after both succeed.
  if (!DefineHostShadows(cx, *this, global) || !DefineHostValues()) {
    CaptureError(error, false);
    return false;
  }
  return ReplayParent(error);
}

bool JsRealm::DefineHostValues() {
  JSContext* cx = this->cx();
  JS::RootedObject global(cx, this->global());
  JS::RootedValue value(cx);
  for (const auto* entry : owner_.HostValues()) {
    Text name;
    unsigned attrs = JSPROP_ENUMERATE;
    // Host objects are always read-only and permanent. Plain values are so only when marked const,
    // and entries with neither an object nor a value are skipped.
    if (entry->object) {
      if (!WrapObject(*entry->object, &value)) return false;
      name = entry->object_name;
      attrs |= JSPROP_READONLY | JSPROP_PERMANENT;
    } else if (entry->value) {
      if (!VariantToJs(cx, *this, entry->value->value, &value)) return false;
      name = entry->value->name;
      if (entry->value->is_const) attrs |= JSPROP_READONLY | JSPROP_PERMANENT;
    } else {
      continue;
    }
    // On failure the pending exception stays in place for Prepare's CaptureError.
    if (!JS_DefineUCProperty(cx, global, name.data(), name.size(), value, attrs)) return false;
  }
  return true;
}

bool JsRealm::ReplayParent(ErrorInfo* error) {
  // A null parent record means there is nothing to replay, and that counts as success.
  record_ = owner_.ParentRecord();
  if (!record_) return true;
  for (const auto& prelude : record_->preludes) {
    if (!RunPrelude(prelude, error)) return false;
  }
  JSContext* cx = this->cx();
  JS::RootedValue ignored(cx);
  for (const auto& unit : record_->units) {
    std::string file = TextToUtf8(unit.name);
    // Only each unit's declarations are evaluated, after all preludes. The names and sources are
    // recorded so that FindGlobal's search by declared names covers the parent's code as well.
    if (!Evaluate(cx, file.c_str(), unit.declarations, &ignored)) {
      CaptureError(error, true, unit.declarations);
      return false;
    }
    script_names_.push_back(unit.name);
    sources_.push_back(unit.declarations);
  }
  return true;
}

bool JsRealm::RunPrelude(const std::string& utf8, ErrorInfo* error) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::CompileOptions options(cx);
  options.setFileAndLine("prelude", 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  JS::RootedValue ignored(cx);
  // The prelude is UTF-8 and reports errors under the file name "prelude".
  if (!source.init(cx, utf8.data(), utf8.size(), JS::SourceOwnership::Borrowed) ||
      !JS::Evaluate(cx, options, source, &ignored)) {
    CaptureError(error, false);
    return false;
  }
  return true;
}

bool JsRealm::CompileUnit(const Text& file_name, const Text& js, ErrorInfo* error) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  std::string file = TextToUtf8(file_name);
  JS::CompileOptions options(cx);
  options.setFileAndLine(file.c_str(), 1);
  JS::SourceText<char16_t> source;
  if (!source.init(cx, js.data(), js.size(), JS::SourceOwnership::Borrowed)) {
    CaptureError(error, true);
    return false;
  }
  // The unit is compiled but not run. The script stays rooted in scripts_ until RunUnits or
  // DropUnits.
  JSScript* script = JS::Compile(cx, options, source);
  if (!script) {
    CaptureError(error, true, js);
    return false;
  }
  scripts_.Add(script);
  script_names_.push_back(file_name);
  sources_.push_back(js);
  // The declared-name cache is dropped so that the next FindGlobal parses this new source too.
  declared_names_.reset();
  return true;
}

// Only the compiled scripts are dropped. Names and sources stay, so FindGlobal still sees the
// declarations.
void JsRealm::DropUnits() { scripts_.Clear(); }

bool JsRealm::RunUnits(ErrorInfo* error) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::RootedScript script(cx);
  // Rejections left over from earlier calls are discarded so that only this run's rejections are
  // reported.
  unhandled_rejections_.Clear();
  for (size_t i = 0; i < scripts_.size(); ++i) {
    script = scripts_[i];
    // The first unit that fails stops the run, and later units do not execute.
    if (!JS_ExecuteScript(cx, script)) {
      CaptureError(error, false);
      return false;
    }
  }
  // The job queue runs to its end: code after an await is the script's too.
  js::RunJobs(cx);
  // js::RunJobs returns no status, so an exception or a stop left by a job is checked here.
  if (JS_IsExceptionPending(cx) || StopRequested()) {
    CaptureError(error, false);
    return false;
  }
  // Only the first unhandled rejection is reported, and the rest are discarded with it.
  if (unhandled_rejections_.size() > 0) {
    // A rejection nobody handled is the script's uncaught error.
    JS::RootedObject promise(cx, unhandled_rejections_[0]);
    JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
    unhandled_rejections_.Clear();
    JS_SetPendingException(cx, reason);
    CaptureError(error, false);
    return false;
  }
  return true;
}

void JsRealm::OnPromiseRejection(JSContext*, bool, JS::HandleObject promise,
                                 JS::PromiseRejectionHandlingState state, void*) {
  JsRealm* realm = OfObject(promise);
  // A promise from a realm without a JsRealm, such as one whose private pointer was cleared, is
  // ignored.
  if (!realm) return;
  if (state == JS::PromiseRejectionHandlingState::Unhandled) {
    realm->unhandled_rejections_.Add(promise);
  } else {
    // A rejection handled later, for example by a `then` added afterwards, is taken off the list
    // and never reported.
    realm->unhandled_rejections_.Remove(promise);
  }
}

std::optional<Variant> JsRealm::ReadGlobal(TextView name) {
  if (!IsIdentifier(name)) return std::nullopt;
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::RootedValue value(cx);
  // The name is evaluated as an expression rather than read as a property, so top-level let, const
  // and class bindings, which are not properties of the global object, are found as well.
  if (!Evaluate(cx, "read", name, &value)) {
    JS_ClearPendingException(cx);
    return std::nullopt;
  }
  Variant out;
  if (!JsToVariant(cx, value, &out)) {
    JS_ClearPendingException(cx);
    return std::nullopt;
  }
  return out;
}

std::optional<JsRealm::Found> JsRealm::FindGlobal(TextView name) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  // `arity` and `script_function` are filled in only for functions that are not host functions.
  // `script_function` is true only when the function has a script, that is, when it is not a
  // native.
  auto probe = [&](TextView candidate) -> std::optional<Found> {
    if (!IsIdentifier(candidate)) return std::nullopt;
    JS::RootedValue value(cx);
    if (!Evaluate(cx, "find", candidate, &value)) {
      JS_ClearPendingException(cx);
      return std::nullopt;
    }
    Found found{Text(candidate)};
    if (value.isObject() && JS_ObjectIsFunction(&value.toObject()) &&
        !IsHostFunction(&value.toObject())) {
      JSFunction* fn = JS_ValueToFunction(cx, value);
      JS::RootedFunction rooted(cx, fn);
      found.script_function = fn && JS_GetFunctionScript(cx, rooted) != nullptr;
      found.arity = fn ? JS_GetFunctionArity(fn) : 0;
    }
    return found;
  };
  // The exact spelling is tried first. After that, global property keys and then declared names
  // are compared with ASCII case folded. Example: "Total" finds a binding named "total".
  if (auto exact = probe(name)) return exact;

  Text lower = LowerAscii(name);
  JS::RootedObject global(cx, this->global());
  JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
  if (JS_Enumerate(cx, global, &ids)) {
    for (size_t i = 0; i < ids.length(); ++i) {
      if (!ids[i].isString()) continue;
      Text candidate = StringToText(cx, ids[i].toString());
      if (LowerAscii(candidate) == lower) return probe(candidate);
    }
  }
  JS_ClearPendingException(cx);
  // Declared names are parsed from all recorded sources once and cached until CompileUnit resets
  // the cache.
  if (!declared_names_) {
    declared_names_.emplace();
    for (const auto& source : sources_) DeclaredNames(source, &*declared_names_);
  }
  for (const auto& candidate : *declared_names_) {
    if (LowerAscii(candidate) == lower) return probe(candidate);
  }
  return std::nullopt;
}

bool JsRealm::CallFunction(const Text& name, std::vector<Variant>& params, Variant* result,
                           ErrorInfo* error) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::RootedValue fn(cx);
  // Resolves the callee by evaluating its name. A missing binding and a value that is not callable
  // both give the same "is not a function" message.
  if (!IsIdentifier(name) || !Evaluate(cx, "call", name, &fn) || !fn.isObject() ||
      !JS_ObjectIsFunction(&fn.toObject())) {
    JS_ClearPendingException(cx);
    *error = ErrorInfo{};
    error->message = u"\"" + name + u"\" is not a function";
    return false;
  }
  std::vector<bool> by_ref(params.size());
  if (!RefParams(fn, &by_ref)) {
    CaptureError(error, false);
    return false;
  }
  JS::RootedValueVector args(cx);
  JS::RootedValue item(cx);
  JS::RootedObject box(cx);
  for (size_t i = 0; i < params.size(); ++i) {
    if (!VariantToJs(cx, *this, params[i], &item)) {
      CaptureError(error, false);
      return false;
    }
    // A by-reference parameter is passed as an object {v: value}, so the callee can assign to `v`,
    // and the new value is read back after the call.
    if (by_ref[i]) {
      box = JS_NewPlainObject(cx);
      if (!box || !JS_DefineProperty(cx, box, "v", item, JSPROP_ENUMERATE)) {
        CaptureError(error, false);
        return false;
      }
      item.setObject(*box);
    }
    if (!args.append(item)) {
      CaptureError(error, false);
      return false;
    }
  }
  JS::RootedObject global(cx, this->global());
  JS::RootedValue rval(cx);
  // The global is passed as `this`.
  if (!JS::Call(cx, global, fn, JS::HandleValueArray(args), &rval)) {
    CaptureError(error, false);
    return false;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    if (by_ref[i]) {
      box = &args[i].toObject();
      if (!JS_GetProperty(cx, box, "v", &item) || !JsToVariant(cx, item, &params[i])) {
        CaptureError(error, false);
        return false;
      }
    } else if (params[i].IsArray() && args[i].isObject()) {
      item = args[i];
      if (!JsToVariant(cx, item, &params[i])) {
        CaptureError(error, false);
        return false;
      }
    }
  }
  // The parameters are written back before the result is converted. A failure here leaves those
  // parameters already updated.
  if (!JsToVariant(cx, rval, result)) {
    CaptureError(error, false);
    return false;
  }
  return true;
}

bool JsRealm::RefParams(JS::HandleValue fn, std::vector<bool>* by_ref) {
  JSContext* cx = this->cx();
  JS::RootedValue refs_fn(cx, JS::ObjectValue(**ref_params_));
  JS::RootedValueArray<1> args(cx);
  args[0].set(fn);
  JS::RootedValue refs(cx);
  Variant list;
  if (!JS::Call(cx, JS::UndefinedHandleValue, refs_fn, args, &refs) ||
      !JsToVariant(cx, refs, &list)) {
    return false;
  }
  // A result that is not an array means no parameter is passed by reference. Example: [1] with
  // three parameters gives {false, true, false}, and non-integer or out-of-range entries are
  // skipped.
  if (!list.IsArray()) return true;
  for (const auto& index : list.Array()) {
    if (!index.Is<int32_t>()) continue;
    size_t i = static_cast<size_t>(index.Get<int32_t>());
    if (i < by_ref->size()) (*by_ref)[i] = true;
  }
  return true;
}

void JsRealm::DeclaredNames(const Text& js, std::vector<Text>* names) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::RootedValue names_fn(cx, JS::ObjectValue(**decl_names_));
  JS::RootedValueArray<1> args(cx);
  JS::RootedValue result(cx);
  JSString* str = TextToString(cx, js);
  if (!str) {
    JS_ClearPendingException(cx);
    return;
  }
  args[0].setString(str);
  Variant list;
  // Any failure leaves `names` untouched and is cleared, so a source that does not parse only adds
  // no names.
  if (JS::Call(cx, JS::UndefinedHandleValue, names_fn, args, &result) &&
      JsToVariant(cx, result, &list) && list.IsArray()) {
    for (const auto& n : list.Array()) names->push_back(VariantToText(n));
  }
  JS_ClearPendingException(cx);
}

bool JsRealm::Declarations(const Text& js, Text* declarations, std::vector<Text>* variable_names) {
  JSContext* cx = this->cx();
  JSAutoRealm entered(cx, global());
  JS::RootedValue fn(cx, JS::ObjectValue(**decls_only_));
  JS::RootedValueArray<1> args(cx);
  JS::RootedString source(cx, TextToString(cx, js));
  if (!source) return false;
  args[0].setString(source);
  JS::RootedValue result(cx);
  // The prelude's function returns a pair: element 0 is the declarations-only source text, and
  // element 1 is the array of variable names.
  if (!JS::Call(cx, JS::UndefinedHandleValue, fn, args, &result) || !result.isObject()) {
    JS_ClearPendingException(cx);
    return false;
  }
  JS::RootedObject pair(cx, &result.toObject());
  JS::RootedValue item(cx);
  Variant names;
  if (!JS_GetElement(cx, pair, 0, &item) || !item.isString()) return false;
  *declarations = StringToText(cx, item.toString());
  if (!JS_GetElement(cx, pair, 1, &item) || !JsToVariant(cx, item, &names) || !names.IsArray()) {
    JS_ClearPendingException(cx);
    return false;
  }
  for (const auto& n : names.Array()) variable_names->push_back(VariantToText(n));
  return true;
}

}  // namespace leafcast::sm
