#pragma once
// The managed runtime's C interface: what the engine calls to start the runtime, find images,
// classes, methods and fields by name, create objects, strings and arrays, invoke methods, raise
// managed exceptions, keep objects through handles, attach threads and collect garbage.
// Every operation accepts null handles and answers null, 0 or false for them.
#include <cstdint>

struct OrvaneObject;
struct OrvaneString;
struct OrvaneArray;
struct OrvaneClass;
struct OrvaneMethod;
struct OrvaneField;
struct OrvaneType;
struct OrvaneDelegate;
struct OrvaneImage;
struct OrvaneAssembly;
struct OrvaneDomain;
struct OrvaneThread;

// Liveness calculation: reached objects of the filter class are handed over in batches.
typedef void (*OrvaneLivenessObjectsCallback)(OrvaneObject** objects, int32_t count, void* userData);
typedef void (*OrvaneLivenessWorldCallback)(void);
// Receives the runtime's reports, one line each.
typedef void (*OrvaneLogCallback)(const char* message);

extern "C" {

// Start and stop. The setters before orvane_init only record their values.
void orvane_set_runtime_flags(int32_t flags);
void orvane_set_commandline_arguments(int32_t argumentCount, const char* const* arguments, const char* baseDirectory);
void orvane_set_config_dir(const char* folder);
void orvane_set_data_dir(const char* folder);
void orvane_set_unused_path(const char* path);
void orvane_set_config(const char* configuration);
// The native TLS operations the class library's secure streams use; the last table installed.
void orvane_set_tls_interface(const void* tlsInterface);
const void* orvane_get_tls_interface();
// Without a callback the runtime's reports go to standard error; null restores that.
void orvane_set_log_callback(OrvaneLogCallback callback);
// Creates the root domain and attaches the calling thread; later calls answer the same domain.
OrvaneDomain* orvane_init(const char* domainName);
void orvane_shutdown(void);
OrvaneDomain* orvane_domain_get(void);
// The assembly whose image has this file name (folders and case of the folder part ignored).
OrvaneAssembly* orvane_domain_assembly_open(OrvaneDomain* domain, const char* fileName);
OrvaneImage* orvane_assembly_get_image(OrvaneAssembly* assembly);
OrvaneImage* orvane_get_corlib(void);
const char* orvane_image_get_name(OrvaneImage* image);

// Internal calls: registered by name ("Namespace.Class::Method"), resolved by full signature.
void orvane_add_internal_call(const char* name, const void* function);
const void* orvane_resolve_internal_call(const char* signature);

// Classes
OrvaneClass* orvane_class_from_name(OrvaneImage* image, const char* nameSpace, const char* name);
const char* orvane_class_get_name(OrvaneClass* klass);
const char* orvane_class_get_namespace(OrvaneClass* klass);
OrvaneClass* orvane_class_get_parent(OrvaneClass* klass);
OrvaneClass* orvane_class_get_declaring_type(OrvaneClass* klass);
OrvaneImage* orvane_class_get_image(OrvaneClass* klass);
const char* orvane_class_get_assemblyname(OrvaneClass* klass);
bool orvane_class_is_valuetype(OrvaneClass* klass);
bool orvane_class_is_enum(OrvaneClass* klass);
bool orvane_class_is_abstract(OrvaneClass* klass);
bool orvane_class_is_interface(OrvaneClass* klass);
bool orvane_class_is_generic(OrvaneClass* klass);
bool orvane_class_is_inflated(OrvaneClass* klass);
bool orvane_class_is_subclass_of(OrvaneClass* klass, OrvaneClass* parent, bool checkInterfaces);
bool orvane_class_has_parent(OrvaneClass* klass, OrvaneClass* parent);
bool orvane_class_has_references(OrvaneClass* klass);
int32_t orvane_class_instance_size(OrvaneClass* klass);
uint32_t orvane_class_get_flags(OrvaneClass* klass);
OrvaneType* orvane_class_get_type(OrvaneClass* klass);
int32_t orvane_class_array_element_size(OrvaneClass* klass);
OrvaneType* orvane_class_enum_basetype(OrvaneClass* klass);
// Iterators: start with *iterator null; each call answers the next entry, null at the end.
OrvaneField* orvane_class_get_fields(OrvaneClass* klass, void** iterator);
// How many field enumerations orvane_class_get_fields has started since the process began.
uint64_t orvane_class_field_enumeration_count(void);
OrvaneClass* orvane_class_get_nested_types(OrvaneClass* klass, void** iterator);
OrvaneMethod* orvane_class_get_methods(OrvaneClass* klass, void** iterator);
OrvaneField* orvane_class_get_field_from_name(OrvaneClass* klass, const char* name);
bool orvane_class_has_attribute(OrvaneClass* klass, OrvaneClass* attributeClass);
OrvaneClass* orvane_class_from_system_type(OrvaneObject* systemType);
OrvaneClass* orvane_class_from_type_descriptor(OrvaneType* type);
OrvaneClass* orvane_array_class_get(OrvaneClass* elementClass, uint32_t rank);
int32_t orvane_array_element_size(OrvaneClass* arrayClass);

// Fields
const char* orvane_field_get_name(OrvaneField* field);
uint32_t orvane_field_get_flags(OrvaneField* field);
OrvaneClass* orvane_field_get_parent(OrvaneField* field);
int32_t orvane_field_get_offset(OrvaneField* field);
OrvaneType* orvane_field_get_type(OrvaneField* field);
bool orvane_field_has_attribute(OrvaneField* field, OrvaneClass* attributeClass);
// New objects for the field's attributes assignable to attributeClass, with their stored data.
OrvaneArray* orvane_field_get_attributes(OrvaneField* field, OrvaneClass* attributeClass);

// Types
int32_t orvane_type_get_kind(OrvaneType* type);
OrvaneClass* orvane_type_get_class_or_element_class(OrvaneType* type);
// Newly allocated text; free it with orvane_free.
char* orvane_type_get_name(OrvaneType* type);
bool orvane_type_equals(OrvaneType* a, OrvaneType* b);
OrvaneObject* orvane_type_get_object(OrvaneType* type);
void orvane_free(void* memory);

// Methods
const char* orvane_method_get_name(OrvaneMethod* method);
int32_t orvane_method_get_param_count(OrvaneMethod* method);
OrvaneType* orvane_method_get_param(OrvaneMethod* method, int32_t index);
OrvaneType* orvane_method_get_return_type(OrvaneMethod* method);
OrvaneClass* orvane_method_get_class(OrvaneMethod* method);
bool orvane_method_is_instance(OrvaneMethod* method);
bool orvane_method_is_generic(OrvaneMethod* method);
bool orvane_method_is_inflated(OrvaneMethod* method);
bool orvane_method_has_attribute(OrvaneMethod* method, OrvaneClass* attributeClass);

// Objects, strings, arrays
OrvaneObject* orvane_object_new(OrvaneClass* klass);
OrvaneClass* orvane_object_get_class(OrvaneObject* object);
void* orvane_object_unbox(OrvaneObject* object);
OrvaneMethod* orvane_object_get_virtual_method(OrvaneObject* object, OrvaneMethod* method);
OrvaneObject* orvane_value_box(OrvaneClass* klass, const void* value);
OrvaneString* orvane_string_new_wrapper(const char* utf8);
OrvaneString* orvane_string_new_from_utf8_len(const char* utf8, uint32_t byteCount);
int32_t orvane_string_length(OrvaneString* string);
char16_t* orvane_string_chars(OrvaneString* string);
// The game's string literal `index` from the data folder's "Metadata/global-metadata.dat": one
// string per index, kept alive by the runtime; null past the last literal or without the file.
OrvaneString* orvane_string_literal(uint32_t index);
OrvaneArray* orvane_array_new(OrvaneClass* elementClass, int64_t length);
uint64_t orvane_array_length(OrvaneArray* array);

// Invocation. Arguments are pointers: to the value for value-type parameters, the object itself
// for reference parameters, the slot for by-reference parameters. The target is the object, the
// unboxed value for value-type methods, or anything (the class) for static methods. A managed
// exception lands in *exception and the call answers null; value results come back boxed.
OrvaneObject* orvane_runtime_invoke(OrvaneMethod* method, void* target, void** arguments, OrvaneObject** exception);
// Arguments are objects (value arguments boxed), converted to the parameter types.
OrvaneObject* orvane_runtime_invoke_convert_args(OrvaneMethod* method, void* target, OrvaneObject** arguments, int32_t argumentCount, OrvaneObject** exception);
// Runs the parameterless constructor.
void orvane_runtime_object_init(OrvaneObject* object, OrvaneObject** exception);
[[noreturn]] void orvane_raise_exception(OrvaneObject* exception);
OrvaneObject* orvane_exception_from_name_msg(OrvaneImage* image, const char* nameSpace, const char* name, const char* message);
OrvaneObject* orvane_get_exception_argument_null(const char* parameterName);

// Handles: 32-bit values, 0 never a valid one.
uint32_t orvane_gchandle_new(OrvaneObject* object, bool pinned);
uint32_t orvane_gchandle_new_weakref(OrvaneObject* object, bool trackResurrection);
OrvaneObject* orvane_gchandle_get_target(uint32_t handle);
void orvane_gchandle_free(uint32_t handle);

// Threads and the collector
OrvaneThread* orvane_thread_attach(OrvaneDomain* domain);
OrvaneThread* orvane_thread_current(void);
void orvane_gc_collect(void);
void* orvane_liveness_calculation_begin(OrvaneClass* filter, int32_t maximumObjectCount, OrvaneLivenessObjectsCallback callback,
    void* userData, OrvaneLivenessWorldCallback onWorldStopped, OrvaneLivenessWorldCallback onWorldStarted);
void orvane_liveness_calculation_from_statics(void* state);
void orvane_liveness_calculation_from_root(OrvaneObject* root, void* state);
void orvane_liveness_calculation_end(void* state);
}
