#pragma once
// The two check helpers that turn a failed creation or call into a thrown failure code.
// The user-interface form throws enumErrorID; the module form throws a plain int.

enum enumErrorID : int {
  EID_NO_RESOURCE = 1,
  EID_FAILED = -1,
};

// Pointer or handle checks: 1 when non-null, else the code is thrown.
int NullCheck(const void* value, enumErrorID code, const char* file, int line);
int NullCheck(const void* value, int code, const char* file, int line);

// Value checks: the value itself when non-zero, else the code is thrown.
long long BoolCheck(long long value, enumErrorID code, const char* file, int line);
long long BoolCheck(long long value, int code, const char* file, int line);
