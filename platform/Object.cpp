/*
 * Answers kind questions in two ways: IsKindOf runs the record's own test on the object, while
 * IsDerivedFrom compares record addresses along the m_pBaseClass chain, which ends at CObject's
 * null base.
 */
#include "platform/Object.h"

const CRuntimeClass CObject::classCObject = {
    "CObject", 0xFFFF, nullptr, [](const CObject* object) { return object != nullptr; }};

const CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  return runtimeClass && runtimeClass->m_pfnIsInstance(this) ? TRUE : FALSE;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return FALSE;
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}
