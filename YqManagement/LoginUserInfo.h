// One default device user as the probe and the default-users dialog hold it.
#pragma once

#include <cstddef>

typedef struct __tagLoginUserInfo {
    char userName[80];
    char password[80];
} LOGIN_USER_INFO;
static_assert(sizeof(__tagLoginUserInfo) == 160);
static_assert(offsetof(__tagLoginUserInfo, password) == 80);
