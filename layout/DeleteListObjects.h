#pragma once
// Empties a list of owned items: every element (null entries included) is destroyed through its
// virtual destructor, from the head on, and its node removed. FALSE for a null list.
#include <list>
#include <memory>

#include "platform/Types.h"

template <typename T>
BOOL DeleteListObjects(std::list<std::unique_ptr<T>>* list) {
  if (!list) return FALSE;
  while (!list->empty()) list->pop_front();
  return TRUE;
}
