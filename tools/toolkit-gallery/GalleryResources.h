/*
 * Defines two distinct integer ids as macros, a form resource scripts can also read.
 */
#pragma once
#define IDR_CHECKMARK_PNG 101
#define IDR_MENU_SKIN 102
