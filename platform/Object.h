#pragma once
// The root of classes that answer kind tests at run time. Each such class carries a record with
// its name, its base's record and its schema; the kind test itself is a dynamic_cast, so a class
// without a record of its own (it inherits its base's) still tests as exactly what it is.
#include "platform/Types.h"

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  UINT m_wSchema;
  const CRuntimeClass* m_pBaseClass;  // null for CObject
  // TRUE when the object is of this class or derives from it.
  bool (*m_pfnIsInstance)(const CObject* object);

  // TRUE when this class is base or derives from it (the records' chain).
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  // FALSE for a null record.
  BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;

  static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// In the class body: the class's record and its answer to GetRuntimeClass.
#define DECLARE_DYNAMIC(class_name)              \
 public:                                         \
  static const CRuntimeClass class##class_name; \
  const CRuntimeClass* GetRuntimeClass() const override;

// In one source file.
#define IMPLEMENT_DYNAMIC(class_name, base_name)                                                \
  const CRuntimeClass class_name::class##class_name = {                                         \
      #class_name, 0xFFFF, RUNTIME_CLASS(base_name),                                            \
      [](const CObject* object) { return dynamic_cast<const class_name*>(object) != nullptr; }}; \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }
