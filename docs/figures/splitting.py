"""Drawn by stages.splitting."""
import stages

stages.splitting()
