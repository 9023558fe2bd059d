// The page's entry point: the bundle runs this once, after the markup and the
// shared modules, and the page boots.

import { boot } from './boot.js';

boot(window);
