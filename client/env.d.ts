/// <reference types="vite/client" />

/** The public part of config/build-config.json, injected at build time. */
declare const __DOVRIK_BUILD_CONFIG__: { apiBaseUrls: string[]; googleClientConfigured: boolean };
