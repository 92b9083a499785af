/*
 * Defines the virtual destructor of the otherwise abstract interface.
 */
#include "CredentialStore.h"

CredentialStore::~CredentialStore() = default;
